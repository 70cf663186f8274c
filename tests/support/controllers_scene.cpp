/*
 * Builds the JSON text of a main scene by joining strings: a loop first collects ten screen nodes
 * and the controller fields that point to them, then both are spliced into a fixed frame together
 * with the caller's extra nodes.
 */
#include "support/controllers_scene.h"

namespace test {

std::string controllers_scene(const std::string& skin_children, const std::string& extra_children)
{
    std::string screens, screen_fields;
    for (int n = 1; n <= 10; ++n) {
        const std::string s = "s" + std::to_string(n);
        // Each screen node ends with a comma because the backAds node follows the last one. For n
        // = 1 the node is s1, shown, and its field holds the path main/s1.
        screens += R"({"name": ")" + s + R"(", "shown": )" + (n == 1 ? "true" : "false") + "},";
        screen_fields += R"(")" + s + R"(": "main/)" + s + R"(", )";
    }
    return R"({"name": "main",
      "components": [
        {"type": "Tarnowick::Ads::ISController"},
        {"type": "Tarnowick::Ads::Controller", "fields": {)" +
           screen_fields + R"("saveskin": "main/skins", "backAds": "main/backAds", "_ISController": "main",
          "loadingImage": "main/bar", "btnText": "main/btn", "toast": "main/ctoast"}}],
      "children": [)" +
           screens + R"(
        {"name": "backAds", "shown": false},
        {"name": "bar", "image": {"fill": 0.0}},
        {"name": "btn", "label": {"text": "DOWNLOAD"}},
        {"name": "ctoast", "shown": false, "label": {"text": ""}},
        {"name": "skins",
         "components": [{"type": "Tarnowick::Ads::SaveSkin",
                         "fields": {"toast": "main/skins/toast", "_ISController": "main", "_Controller": "main"}}],
         "children": [{"name": "toast", "shown": false, "label": {"text": ""}})" +
           skin_children + "]}" + extra_children + R"(
      ]})";
}

} // namespace test
