/*
 * Asks back_key_pressed once a frame and, on a press, loads the scene whose index NumberScene
 * holds, 2 by default.
 */
#include "app/back_android_scene.h"

#include "app/back_android1.h"
#include "platform/services.h"

void backAndroidScene::on_frame()
{
    if (back_key_pressed())
        platform::services().load_scene(NumberScene);
}

platform::TypeInfo backAndroidScene::type_info()
{
    return platform::TypeBuilder<backAndroidScene>("backAndroidScene")
        .field("NumberScene", &backAndroidScene::NumberScene)
        .build();
}
