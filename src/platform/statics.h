// One logic folder's process-wide values (the static fields of its classes)
// as a table: a new run starts them over from their values at process start,
// and whoever must leave them as it found them saves and puts them back.
#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

// One static field of the app and how a new run treats it.
struct StaticField {
    enum class Handling {
        // Saved, started over from its process-start value, put back.
        kept,
        // Emptied on a new run and when put back (emptying twice is
        // harmless): a cache of handles that belong to the bridge of the host
        // that filled it, meaningless once that host is gone.
        emptied,
        // Never touched; the table says why beside it.
        left_alone,
    };

    const char* name;
    Handling handling;
    std::any (*read)();
    void (*write)(const std::any& value);

    template <auto& Field>
    static constexpr StaticField kept(const char* name)
    {
        using T = std::remove_cvref_t<decltype(Field)>;
        return {name, Handling::kept, [] { return std::any(Field); },
                [](const std::any& value) { Field = std::any_cast<T>(value); }};
    }
    static constexpr StaticField emptied(const char* name, void (*empty)(const std::any&))
    {
        return {name, Handling::emptied, nullptr, empty};
    }
    static constexpr StaticField left_alone(const char* name) { return {name, Handling::left_alone, nullptr, nullptr}; }
};

// A kept field named as it is written, so the name cannot drift from the
// field: ADDON_KEPT_STATIC(SaveSkin::isSkin1).
#define ADDON_KEPT_STATIC(field) ::platform::StaticField::kept<field>(#field)

// What a folder's statics held at one moment, in the order of its table.
using StaticValues = std::vector<std::any>;

class Statics {
public:
    // Reads the fields' values as they are now: made while the program
    // starts, that is their process-start values (the app's statics are all
    // constant-initialised, so they hold them before any code runs).
    Statics(std::initializer_list<StaticField> fields) : m_fields(fields), m_start(save()) {}

    StaticValues save() const
    {
        StaticValues values;
        for (const StaticField& field : m_fields)
            values.push_back(field.handling == StaticField::Handling::kept ? field.read() : std::any());
        return values;
    }
    void restore(const StaticValues& values) const
    {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].handling != StaticField::Handling::left_alone)
                m_fields[i].write(values[i]);
        }
    }
    // Every field back at its process-start value, as at the start of a run
    // of the command.
    void start_new_run() const { restore(m_start); }

    // "Class::field" of every static in the table, those left alone too.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const StaticField& field : m_fields)
            out.emplace_back(field.name);
        return out;
    }

private:
    std::vector<StaticField> m_fields;
    StaticValues m_start;
};

// Several folders' statics kept for a while: made, it saves them and starts
// them over for a new run; gone, it puts back what it saved. Make it before
// the host of the run, so that it is gone after the host.
class KeptStatics {
public:
    explicit KeptStatics(std::vector<std::reference_wrapper<const Statics>> folders) : m_folders(std::move(folders))
    {
        for (const Statics& folder : m_folders)
            m_saved.push_back(folder.save());
        start_new_run();
    }
    ~KeptStatics()
    {
        for (std::size_t i = 0; i < m_folders.size(); ++i)
            m_folders[i].get().restore(m_saved[i]);
    }
    KeptStatics(const KeptStatics&) = delete;
    KeptStatics& operator=(const KeptStatics&) = delete;

    // Every static back at its process-start value; what was saved is kept
    // for the end.
    void start_new_run() const
    {
        for (const Statics& folder : m_folders)
            folder.start_new_run();
    }

private:
    std::vector<std::reference_wrapper<const Statics>> m_folders;
    std::vector<StaticValues> m_saved;
};

} // namespace platform
