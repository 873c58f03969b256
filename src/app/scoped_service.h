#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

namespace vellora {

// One entry of a dependency scope: created at its first lookup, at most once, and destroyed
// with its scope. Entries are members in declaration order, so a scope destroys them in the
// reverse order, later entries (which may use earlier ones) first.
template<typename T>
class ScopedService
{
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    explicit ScopedService(Factory factory)
        : m_factory(std::move(factory))
    {}
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

    T& get()
    {
        if (!m_instance) {
            if (m_creating)
                throw std::logic_error("a scoped service looked itself up while being created");
            m_creating = true;
            try {
                m_instance = m_factory();
            } catch (...) {
                m_creating = false;
                throw;
            }
            m_creating = false;
        }
        return *m_instance;
    }

    bool isCreated() const { return m_instance != nullptr; }

    void reset() { m_instance.reset(); }

private:
    Factory m_factory;
    std::unique_ptr<T> m_instance;
    bool m_creating = false;
};

} // namespace vellora
