// A shared library loaded on first use rather than with the program, kept to
// the end of the process (what it made may outlive any owner), and the
// functions looked up in it. A library missing any of them counts as not
// loaded, with the first one missing as the reason.
#pragma once

#include <dlfcn.h>

#include <string>

namespace host {

class LoadedLibrary {
public:
    bool loaded() const { return m_handle != nullptr; }
    // Why it is not loaded: "NAME cannot be loaded: ..." or "NAME has no F".
    const std::string& error() const { return m_error; }

protected:
    explicit LoadedLibrary(const char* soname) : m_name(soname)
    {
        m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* why = dlerror();
            m_error = m_name + " cannot be loaded: " + (why ? why : "unknown error");
        }
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    ~LoadedLibrary() = default;

    // Looks `name` up into `function`; false (and the reason kept) when the
    // library is not loaded or has no such function.
    template <class F>
    bool find(F& function, const char* name)
    {
        function = m_handle ? reinterpret_cast<F>(dlsym(m_handle, name)) : nullptr;
        if (!function && m_handle)
            m_error = m_name + " has no " + name;
        return function != nullptr;
    }

    // After a function was missing: the library is given up.
    void give_up()
    {
        if (m_handle)
            dlclose(m_handle);
        m_handle = nullptr;
    }

private:
    std::string m_name;
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace host
