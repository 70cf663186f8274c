/*
 * Plays the Java side of the bridge with a table from handle number to shared object. A call made
 * on a handle first resolves it through object_of, then is logged and checked for an injected
 * failure before it acts; errors are thrown as JavaError. Several handles may name one object, so
 * releasing one leaves the others usable. Effects outside the emulator come from startActivity,
 * which records and shares a text, and OpenContent, which passes a path to the opener.
 */
#include "host/services/java_emulator.h"

#include <sstream>
#include <variant>

namespace host {

namespace detail {

// Declared ahead because an extra may hold another object, while the object itself holds extras.
struct JavaObject;
using ExtraValue = std::variant<std::monostate, bool, std::int32_t, std::string, std::shared_ptr<JavaObject>>;

// One struct stands for classes, intents and the activity. Extras share ownership of the objects
// in them, so a nested intent outlives its own handles.
struct JavaObject {
    std::string class_name;
    // A class object (what find_class hands out) rather than an instance.
    bool is_class = false;
    // Intent parts.
    std::string action;
    std::string type;
    std::map<std::string, ExtraValue> extras;
};

} // namespace detail

namespace {

using platform::JavaError;
using platform::JavaRef;
using platform::JavaValue;

// get_static_field hands out these strings and start_activity compares against them, so an intent
// built from the fields is recognised.
constexpr std::string_view kActionSend = "android.intent.action.SEND";
constexpr std::string_view kActionView = "android.intent.action.VIEW";
constexpr std::string_view kActionChooser = "android.intent.action.CHOOSER";
constexpr std::string_view kExtraText = "android.intent.extra.TEXT";
constexpr std::string_view kExtraStream = "android.intent.extra.STREAM";
constexpr std::string_view kExtraSubject = "android.intent.extra.SUBJECT";
constexpr std::string_view kExtraIntent = "android.intent.extra.INTENT";
constexpr std::string_view kExtraTitle = "android.intent.extra.TITLE";

// The complete list of classes that can be looked up; find_class reports other names as not found.
bool is_emulated_class(std::string_view name)
{
    return name == platform::java_names::intent_class || name == platform::java_names::player_class ||
           name == platform::java_names::content_opener_class || name == JavaEmulator::activity_class;
}

std::string args_text(const std::vector<JavaValue>& args)
{
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i)
            out += ", ";
        out += java_value_text(args[i]);
    }
    return out;
}

// Null for a missing argument as well as for one of another type. It does not notice surplus
// arguments, so callers check the count too.
const std::string* as_string(const std::vector<JavaValue>& args, std::size_t i)
{
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}

} // namespace

// An empty value and a null reference both read "null". Quotes inside a string are not escaped, so
// the text is for reading, not for parsing back.
std::string java_value_text(const platform::JavaValue& value)
{
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(JavaRef r) const { return r ? "#" + std::to_string(r.id) : "null"; }
    };
    return std::visit(Visitor{}, value);
}

// A lookup has neither member nor arguments, so it reads "find NAME.()".
std::string JavaCall::text() const { return kind + " " + class_name + "." + member + "(" + args_text(args) + ")"; }

// The one activity is made here without a handle; reading the player's activity field hands out
// handles to it.
JavaEmulator::JavaEmulator(Opener& opener, HostEvents& events, const platform::Files& files)
    : m_opener(opener), m_events(events), m_files(files), m_activity(std::make_shared<detail::JavaObject>())
{
    m_activity->class_name = std::string(activity_class);
}

JavaEmulator::~JavaEmulator() = default;

JavaRef JavaEmulator::add_handle(std::shared_ptr<detail::JavaObject> object)
{
    // Numbers count up and are not reused, so a released handle stays invalid instead of naming a
    // newer object.
    JavaRef ref{m_next_id++};
    m_handles.emplace(ref.id, std::move(object));
    return ref;
}

// The returned pointer shares ownership, which keeps the object alive for the caller independently
// of the handle table. The use text serves the error messages alone.
std::shared_ptr<detail::JavaObject> JavaEmulator::object_of(JavaRef ref, std::string_view use) const
{
    if (!ref)
        throw JavaError("java.lang.NullPointerException: " + std::string(use) + " on null");
    auto it = m_handles.find(ref.id);
    if (it == m_handles.end())
        throw JavaError("invalid handle #" + std::to_string(ref.id) + " (released or never made) for " +
                        std::string(use));
    return it->second;
}

// Faults are keyed by the exact class and member pair; a constructor goes under "<init>", so
// fail_member with that name makes new_object fail.
void JavaEmulator::check_fault(std::string_view class_name, std::string_view member) const
{
    auto it = m_failing.find({std::string(class_name), std::string(member)});
    if (it != m_failing.end())
        throw JavaError(it->second);
}

JavaRef JavaEmulator::find_class(std::string_view qualified_name)
{
    // Counted and logged before the checks, so failed lookups show up in lookups() and calls()
    // too.
    ++m_lookups[std::string(qualified_name)];
    m_calls.push_back({"find", std::string(qualified_name), "", {}});
    if (m_missing.count(qualified_name) || !is_emulated_class(qualified_name))
        throw JavaError("java.lang.ClassNotFoundException: " + std::string(qualified_name));
    // Each lookup makes a separate class object. Two lookups of one class share no identity, which
    // is why the code compares class names.
    auto object = std::make_shared<detail::JavaObject>();
    object->class_name = std::string(qualified_name);
    object->is_class = true;
    return add_handle(std::move(object));
}

JavaRef JavaEmulator::new_object(JavaRef java_class, std::vector<JavaValue> args)
{
    auto cls = object_of(java_class, "new");
    // Logged before the checks below, so a refused call is still on record; a null or unknown
    // handle has already thrown and is not. The arguments are copied because they are read again
    // further down.
    m_calls.push_back({"new", cls->class_name, "<init>", args});
    if (!cls->is_class)
        throw JavaError("new on an object, not a class: " + cls->class_name);
    check_fault(cls->class_name, "<init>");
    if (cls->class_name == platform::java_names::intent_class) {
        auto intent = std::make_shared<detail::JavaObject>();
        intent->class_name = cls->class_name;
        // Two constructors are emulated: no arguments gives an intent without an action, and a
        // single string becomes its action. Anything else, such as ("x", 1), is reported as a
        // missing constructor.
        if (args.size() == 1 && as_string(args, 0))
            intent->action = *as_string(args, 0);
        else if (!args.empty())
            throw JavaError("java.lang.NoSuchMethodError: Intent.<init>(" + args_text(args) + ")");
        return add_handle(std::move(intent));
    }
    // The activity, player and content-opener classes can be looked up but not instantiated.
    throw JavaError("java.lang.InstantiationException: " + cls->class_name + " cannot be created here");
}

JavaValue JavaEmulator::get_static_field(JavaRef java_class, std::string_view field)
{
    auto cls = object_of(java_class, "static field " + std::string(field));
    m_calls.push_back({"field", cls->class_name, std::string(field), {}});
    check_fault(cls->class_name, field);
    if (cls->class_name == platform::java_names::intent_class) {
        for (auto [name, value] : {std::pair{"ACTION_SEND", kActionSend},
                                   {"ACTION_VIEW", kActionView},
                                   {"ACTION_CHOOSER", kActionChooser},
                                   {"EXTRA_TEXT", kExtraText},
                                   {"EXTRA_STREAM", kExtraStream},
                                   {"EXTRA_SUBJECT", kExtraSubject},
                                   {"EXTRA_INTENT", kExtraIntent},
                                   {"EXTRA_TITLE", kExtraTitle}})
            if (field == name)
                return std::string(value);
    }
    // Each read gives a new handle to the same activity, to be released on its own.
    if (cls->class_name == platform::java_names::player_class && field == platform::java_names::player_activity_field)
        return add_handle(m_activity);
    throw JavaError("java.lang.NoSuchFieldError: " + cls->class_name + "." + std::string(field));
}

// Changes the intent in place and, like the Java setters, returns the intent for chaining. The
// result is a new handle even when the caller ignores it, so each call adds one to release.
// Looking up self at the end relies on call_method having just resolved it.
JavaValue JavaEmulator::call_on_intent(detail::JavaObject& intent, JavaRef self, std::string_view method,
                                       const std::vector<JavaValue>& args)
{
    auto no_such = [&] {
        return JavaError("java.lang.NoSuchMethodError: Intent." + std::string(method) + "(" + args_text(args) + ")");
    };
    if (method == "setAction" || method == "setType") {
        const std::string* text = as_string(args, 0);
        if (args.size() != 1 || !text)
            throw no_such();
        (method == "setAction" ? intent.action : intent.type) = *text;
    } else if (method == "putExtra") {
        const std::string* key = as_string(args, 0);
        if (args.size() != 2 || !key)
            throw no_such();
        detail::ExtraValue value;
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // An extra cannot hold a handle, so a reference is stored as the object behind it;
                // the caller may then release that handle. A null reference is kept as an empty
                // pointer rather than passed to object_of, which would throw.
                if constexpr (std::is_same_v<V, JavaRef>)
                    value = v ? object_of(v, "putExtra") : std::shared_ptr<detail::JavaObject>{};
                else
                    value = v;
            },
            args[1]);
        // A second putExtra with the same key replaces the first value.
        intent.extras[*key] = std::move(value);
    } else {
        throw no_such();
    }
    // These return the intent itself: a new reference to the same object.
    return add_handle(m_handles.at(self.id));
}

JavaValue JavaEmulator::call_method(JavaRef object, std::string_view method, std::vector<JavaValue> args)
{
    auto target = object_of(object, std::string(method));
    m_calls.push_back({"method", target->class_name, std::string(method), args});
    check_fault(target->class_name, method);
    // A class object carries the same class name as its instances, so this flag is what keeps the
    // branches below to instances.
    if (target->is_class)
        throw JavaError("method " + std::string(method) + " called on a class: " + target->class_name);
    if (target->class_name == platform::java_names::intent_class)
        return call_on_intent(*target, object, method, args);
    if (target->class_name == activity_class && method == "startActivity")
        return start_activity(args);
    throw JavaError("java.lang.NoSuchMethodError: " + target->class_name + "." + std::string(method) + "(" +
                    args_text(args) + ")");
}

JavaValue JavaEmulator::call_static(JavaRef java_class, std::string_view method, std::vector<JavaValue> args)
{
    auto cls = object_of(java_class, "static " + std::string(method));
    m_calls.push_back({"static", cls->class_name, std::string(method), args});
    check_fault(cls->class_name, method);
    if (!cls->is_class)
        throw JavaError("static method " + std::string(method) + " called on an object of " + cls->class_name);
    if (cls->class_name == platform::java_names::intent_class && method == "createChooser") {
        // Null unless there are exactly two arguments and the first is a reference. A null
        // reference passes this test and then fails in object_of as a NullPointerException.
        const auto* target = args.size() == 2 ? std::get_if<JavaRef>(&args[0]) : nullptr;
        const std::string* title = as_string(args, 1);
        if (!target || !title)
            throw JavaError("java.lang.NoSuchMethodError: Intent.createChooser(" + args_text(args) + ")");
        auto wrapped = object_of(*target, "createChooser");
        // The name alone would also accept the Intent class itself, so the flag is tested as well.
        if (wrapped->class_name != platform::java_names::intent_class || wrapped->is_class)
            throw JavaError("java.lang.ClassCastException: createChooser needs an Intent");
        auto chooser = std::make_shared<detail::JavaObject>();
        chooser->class_name = std::string(platform::java_names::intent_class);
        chooser->action = std::string(kActionChooser);
        // The chooser shares the wrapped intent instead of copying it: a text put into that intent
        // later is still seen by startActivity, and its handle may be released first.
        chooser->extras[std::string(kExtraIntent)] = wrapped;
        chooser->extras[std::string(kExtraTitle)] = *title;
        return add_handle(std::move(chooser));
    }
    if (cls->class_name == platform::java_names::content_opener_class && method == "OpenContent")
        return open_content(args);
    throw JavaError("java.lang.NoSuchMethodError: " + cls->class_name + "." + std::string(method) + "(" +
                    args_text(args) + ")");
}

// Only sharing is emulated. A send intent returns normally even if it has no text, in which case
// nothing is recorded or shared; an intent with another action ends in ActivityNotFoundException.
JavaValue JavaEmulator::start_activity(const std::vector<JavaValue>& args)
{
    const auto* ref = args.size() == 1 ? std::get_if<JavaRef>(&args[0]) : nullptr;
    if (!ref)
        throw JavaError("java.lang.NoSuchMethodError: Activity.startActivity(" + args_text(args) + ")");
    auto intent = object_of(*ref, "startActivity");
    if (intent->class_name != platform::java_names::intent_class || intent->is_class)
        throw JavaError("java.lang.ClassCastException: startActivity needs an Intent");
    // The share sheet: a chooser around a send intent (or a send intent
    // itself) that carries a text.
    std::shared_ptr<detail::JavaObject> send = intent;
    // Unwraps one level. A chooser whose intent extra is absent or not an object leaves send null
    // and so falls through to the exception.
    if (intent->action == kActionChooser) {
        auto it = intent->extras.find(std::string(kExtraIntent));
        const auto* inner = it == intent->extras.end() ? nullptr
                                                       : std::get_if<std::shared_ptr<detail::JavaObject>>(&it->second);
        send = inner ? *inner : nullptr;
    }
    if (send && send->action == kActionSend) {
        auto text = send->extras.find(std::string(kExtraText));
        if (text != send->extras.end())
            if (const auto* s = std::get_if<std::string>(&text->second)) {
                // Recorded before the hand-over, so the event is there whether or not a share
                // target is set.
                m_events.record("share", *s);
                if (m_share)
                    m_share->share_text(*s);
            }
        return {};
    }
    // The message names the outer intent's action: a chooser around a view intent reports the
    // CHOOSER action, not VIEW.
    throw JavaError("android.content.ActivityNotFoundException: no activity handles " +
                    (intent->action.empty() ? std::string("an intent without action") : intent->action));
}

JavaValue JavaEmulator::open_content(const std::vector<JavaValue>& args)
{
    const auto* activity = args.size() == 2 ? std::get_if<JavaRef>(&args[0]) : nullptr;
    const std::string* path = as_string(args, 1);
    if (!activity || !path)
        throw JavaError("java.lang.NoSuchMethodError: ContentOpener.OpenContent(" + args_text(args) + ")");
    // Compares identity, not class name: any live handle to the one activity passes, whichever
    // read of the field produced it.
    if (object_of(*activity, "OpenContent") != m_activity)
        throw JavaError("java.lang.IllegalArgumentException: OpenContent needs the current activity");
    // Checked before the opener is called, so a missing file throws and nothing is opened.
    if (!m_files.exists(*path))
        throw JavaError("java.io.FileNotFoundException: " + *path);
    m_opener.open_content(*path);
    return {};
}

void JavaEmulator::release(JavaRef ref)
{
    if (!ref)
        return;
    // Drops this handle's share alone; the object lives on while another handle, an extra or the
    // emulator holds it. Releasing the same handle twice counts the second time as bad.
    if (m_handles.erase(ref.id) == 0)
        ++m_bad_releases;
}

std::size_t JavaEmulator::lookups(std::string_view class_name) const
{
    // Searching with find leaves the table unchanged, where indexing would add an entry for a
    // class that was never looked up.
    auto it = m_lookups.find(class_name);
    return it == m_lookups.end() ? 0 : it->second;
}

// Matches the member name alone, across kinds and classes: "<init>" gives the constructor calls.
// The result is a copy, unaffected by later calls.
std::vector<JavaCall> JavaEmulator::calls_of(std::string_view member) const
{
    std::vector<JavaCall> out;
    for (const auto& call : m_calls)
        if (call.member == member)
            out.push_back(call);
    return out;
}

std::string JavaEmulator::class_of(JavaRef ref) const
{
    auto it = m_handles.find(ref.id);
    return it == m_handles.end() ? std::string() : it->second->class_name;
}

// Empty for an unknown handle, an absent extra and an extra that is null or an object, so the
// caller cannot tell these apart from an empty string.
std::string JavaEmulator::intent_value(JavaRef ref, std::string_view key) const
{
    auto it = m_handles.find(ref.id);
    if (it == m_handles.end())
        return {};
    const auto& object = *it->second;
    // These two keys win over extras of the same name, which cannot be read here.
    if (key == "action")
        return object.action;
    if (key == "type")
        return object.type;
    auto extra = object.extras.find(std::string(key));
    if (extra == object.extras.end())
        return {};
    if (const auto* s = std::get_if<std::string>(&extra->second))
        return *s;
    if (const auto* i = std::get_if<std::int32_t>(&extra->second))
        return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&extra->second))
        return *b ? "true" : "false";
    return {};
}

// Affects later lookups only; class handles already given out keep working. Restoring a class that
// was not missing does nothing.
void JavaEmulator::set_class_missing(std::string_view class_name, bool missing)
{
    if (missing)
        m_missing.emplace(class_name);
    else if (auto it = m_missing.find(class_name); it != m_missing.end())
        m_missing.erase(it);
}

// A second call for the same pair replaces the message. The names are not checked, so a misspelt
// one simply never triggers.
void JavaEmulator::fail_member(std::string_view class_name, std::string_view member, std::string message)
{
    m_failing[{std::string(class_name), std::string(member)}] = std::move(message);
}

// Removes the injected failures but keeps the call log, the counters and the live handles.
void JavaEmulator::clear_faults()
{
    m_missing.clear();
    m_failing.clear();
}

} // namespace host
