/*
 * Keeps the catalogue as one constant table of keys and values and answers lookups from it.
 * values() builds the table on first use; find walks it and gives back a pointer to the row or
 * null, and the lookup functions rest on that search. entries() builds a second list once, whose
 * views point into the strings of the first. Neither list changes after it is built, which is why
 * references, pointers and views into them can be handed out.
 */
#include "catalog/quorbelinth.h"

#include <stdexcept>
#include <variant>

namespace {

// Paragraphs used under more than one key: the Spanish, Portuguese and Arabic
// keys (and add-on 3's first Russian one) carry the English text until their
// own translations exist.
constexpr const char* torch_en =
    "Realistic Torch puts a real torch into your hand. Hold it in your right hand and it "
    "lights up everything around you as you walk, so caves, mines and dark forests are "
    "never pitch black again. You no longer need to place a torch every few blocks while "
    "mining: just carry the light with you and keep digging. Works in survival and in "
    "creative mode.";

// The compiler joins the pieces with nothing between them, so each piece but the last ends in a
// blank to keep the words apart.
constexpr const char* torch_ru =
    "Реалистичный факел даёт вам настоящий факел в руку. Держите его в правой руке, и он "
    "освещает всё вокруг, пока вы идёте, так что пещеры, шахты и тёмные леса больше "
    "никогда не будут погружены во мрак. Вам больше не нужно ставить факел через каждые "
    "несколько блоков во время добычи: просто несите свет с собой и копайте дальше. "
    "Работает в выживании и в творческом режиме.";

// Stands under four keys, so one edit changes the English, Spanish, Portuguese and Arabic
// paragraph together.
constexpr const char* app_tool_en =
    "This app is a free tool that installs mods, add-ons, maps, resource packs and skins "
    "for the block game automatically. Pick what you like, press one button and the app "
    "does the rest: no file managers, no unpacking, no copying folders by hand. "
    "Everything is ready in a few seconds.";

constexpr const char* app_tool_ru =
    "Это приложение — бесплатный инструмент, который автоматически устанавливает моды, "
    "дополнения, карты, наборы ресурсов и скины для игры с блоками. Выберите то, что "
    "нравится, нажмите одну кнопку, и приложение сделает всё остальное: без файловых "
    "менеджеров, распаковки и ручного копирования папок.";

constexpr const char* lighting_en =
    "Dynamic Lighting makes every light-giving item glow while you hold it. Torches, "
    "lanterns, glowing crystals and lava buckets cast coloured light around you, and with ray "
    "tracing switched on the light bounces softly off walls, floors and water. You can "
    "also craft torches for the off hand and keep both hands busy.";

constexpr const char* lighting_ru =
    "Динамическое освещение заставляет светиться каждый светящийся предмет, пока вы "
    "держите его в руке. Факелы, фонари, светящиеся кристаллы и вёдра с лавой отбрасывают вокруг "
    "вас цветной свет, а с включённой трассировкой лучей свет мягко отражается от стен, "
    "пола и воды. Также можно создавать факелы для второй руки и занять делом обе руки.";

// The blank after the last word is part of the stored text, and get returns it untrimmed.
constexpr const char* tested_en =
    "Every element in this collection has been tested by us and repackaged so that it "
    "runs smoothly on phones and tablets. The app downloads the file, installs it for "
    "you and then launches the game, so you can try the new content straight away. No "
    "extra steps, no settings to change, just play. ";

constexpr const char* tested_ru =
    "Каждый элемент этой подборки проверен нами и заново упакован, чтобы он без проблем "
    "работал на телефонах и планшетах. Приложение скачивает файл, устанавливает его за "
    "вас, а затем запускает игру, и уже через минуту вы можете опробовать новое "
    "содержимое. Никаких лишних шагов и настроек, просто играйте и наслаждайтесь. ";

constexpr const char* shield_en =
    "Light Emitting Shield lets you hold light-giving items in your off hand. Carry a "
    "glowing shield or a totem on one side and your sword or pickaxe on the other, and "
    "the area around you stays lit wherever you go, underground or at night. ";

// sections_ar repeats this wording as a literal of its own, so an edit here does not reach
// AboutModeArabic3_2.
constexpr const char* sections_en =
    "Inside the app you will find more sections to explore: maps to play on, skins for "
    "your character, textures that change how the world looks, mods with new items and "
    "creatures, and seeds for worlds worth visiting. New content is added regularly, so "
    "come back often to see what is new. ";

constexpr const char* sections_ru =
    "В приложении есть и другие разделы: карты для игры, скины для вашего персонажа, "
    "текстуры, меняющие облик мира, моды с новыми предметами и существами, а также сиды "
    "интересных миров. Новое содержимое добавляется регулярно, так что заглядывайте к "
    "нам почаще. ";

// The same words as sections_en, with the blank moved to the front.
constexpr const char* sections_ar =
    " Inside the app you will find more sections to explore: maps to play on, skins for "
    "your character, textures that change how the world looks, mods with new items and "
    "creatures, and seeds for worlds worth visiting. New content is added regularly, so "
    "come back often to see what is new.";

// One row of the table. It owns its key and text, which is what lets entries() point views at
// them.
struct Value {
    std::string key;
    // TESTADS is the one boolean; every other value is a text.
    std::variant<std::string, bool> value;
};

// Declared order: colours, account, title flags, TESTADS, titles, paragraphs,
// policy address, packaged files, skins.
const std::vector<Value>& values()
{
    // Built once, on the first call, even if several threads arrive together. The rows number 4 +
    // 1 + 3 + 1 + 15 + 30 + 1 + 3 + 6 = 64, a figure value_count states separately, so adding or
    // removing a row means changing both. The text rows need the variant to pick std::string for a
    // const char*, as current standard library rules do; earlier rules preferred bool.
    static const std::vector<Value> table = {
        {"ButtonColor", "#163BAE"},
        {"TextButtonColor", "#EAFC0F"},
        {"TextTitleColor", "#E407EB"},
        {"ColorProgressBar", "#014E0E"},
        {"AccountName", "Ossembrae"},
        {"ModName1", "1"},
        {"ModName2", "1"},
        {"ModName3", "1"},
        {"TESTADS", false},

        {"ModName1EN", "Realistic Torch"},
        {"ModName1RU", "Реалистичный Факел"},
        {"ModName1ESP", "Realistic Torch"},
        {"ModName1POR", "Realistic Torch"},
        {"ModName1ARA", "Realistic Torch"},
        {"ModName2EN", " Dynamic Lighting"},
        {"ModName2RU", "Dynamic Lighting "},
        {"ModName2ESP", "Dynamic Lighting "},
        {"ModName2POR", "Dynamic Lighting "},
        {"ModName2ARA", "Dynamic Lighting "},
        {"ModName3EN", "Light Emitting Shield "},
        {"ModName3RU", "Light Emitting Shield "},
        {"ModName3ESP", "Light Emitting Shield "},
        {"ModName3POR", "Light Emitting Shield "},
        {"ModName3ARA", "Light Emitting Shield "},

        {"AboutModeEN1", torch_en},
        {"AboutModeRU1", torch_ru},
        {"AboutModeSpanish1", torch_en},
        {"AboutModePortuguese1", torch_en},
        {"AboutModeArabic1", torch_en},
        {"AboutModeEN1_2", app_tool_en},
        {"AboutModeRU1_2", app_tool_ru},
        {"AboutModeSpanish1_2", app_tool_en},
        {"AboutModePortuguese1_2", app_tool_en},
        {"AboutModeArabic1_2", app_tool_en},
        {"AboutModeEN2", lighting_en},
        {"AboutModeRU2", lighting_ru},
        {"AboutModeSpanish2", lighting_en},
        {"AboutModePortuguese2", lighting_en},
        {"AboutModeArabic2", lighting_en},
        {"AboutModeEN2_2", tested_en},
        {"AboutModeRU2_2", tested_ru},
        {"AboutModeSpanish2_2", tested_en},
        {"AboutModePortuguese2_2", tested_en},
        {"AboutModeArabic2_2", tested_en},
        {"AboutModeEN3", shield_en},
        {"AboutModeRU3", shield_en},
        {"AboutModeSpanish3", shield_en},
        {"AboutModePortuguese3", shield_en},
        {"AboutModeArabic3", shield_en},
        {"AboutModeEN3_2", sections_en},
        {"AboutModeRU3_2", sections_ru},
        {"AboutModeSpanish3_2", sections_en},
        {"AboutModePortuguese3_2", sections_en},
        {"AboutModeArabic3_2", sections_ar},

        {"privacyPolicyURL", "https://tarnowick.example/addon-catalogue/privacy"},
        {"FileName1", "1_Realistic_Torch.mcaddon"},
        {"FileName2", "2_Dynamic Lighting RTX.mcaddon"},
        {"FileName3", "3_Vildia.mcpack"},
        {"Skin1", "ddd (1).png"},
        {"Skin2", "ddd (2).png"},
        {"Skin3", "ddd (3).png"},
        {"Skin4", "ddd (4).png"},
        {"Skin5", ".png"},
        {"Skin6", ".png"},
    };
    return table;
}

// Compares whole keys, letter case included, from the top of the table. The first match wins, so a
// second row under the same key would never be found here, though entries() would still list it.
const Value* find(std::string_view key)
{
    for (const auto& v : values())
        if (v.key == key)
            return &v;
    // An empty key ends here too, since no row has one.
    return nullptr;
}

} // namespace

// Returns a reference to the string inside the table, so nothing is copied. The keys built by
// about_paragraph_key end up here: 5 languages, 3 add-ons and 2 paragraphs make 30 combinations,
// and each needs its own row or showing that paragraph throws.
const std::string& quorbelinth::get(std::string_view key)
{
    const Value* v = find(key);
    if (!v)
        throw std::out_of_range("catalogue has no value \"" + std::string(key) + "\"");
    // get_if gives null when the row holds the boolean, and control then drops to the second
    // exception, which names the key.
    if (const auto* text = std::get_if<std::string>(&v->value))
        return *text;
    throw std::invalid_argument("catalogue value \"" + std::string(key) + "\" is a boolean, not a text");
}

// Relies on the TESTADS row staying in the table under this exact name and as a boolean, because
// the pointer from find is used directly. Stored as the text "false", it would make std::get
// throw.
bool quorbelinth::TESTADS() { return std::get<bool>(find("TESTADS")->value); }

bool quorbelinth::has(std::string_view key) { return find(key) != nullptr; }

// True exactly when get would return a text: it is false for an unknown key and also for TESTADS,
// for which has is true.
bool quorbelinth::has_text(std::string_view key)
{
    const Value* v = find(key);
    return v && std::holds_alternative<std::string>(v->value);
}

const std::vector<quorbelinth::Entry>& quorbelinth::entries()
{
    // The lambda calls values() before view is complete, so the table is finished first and
    // destroyed last, and the views here do not outlive their strings.
    static const auto view = [] {
        std::vector<Entry> out;
        // This has to be a reference: with a copy of the row, the views would point at strings
        // that are gone after each pass.
        for (const auto& v : values()) {
            if (const auto* text = std::get_if<std::string>(&v.value))
                out.push_back({v.key, std::string_view(*text)});
            else
                out.push_back({v.key, std::get<bool>(v.value)});
        }
        return out;
    }();
    return view;
}
