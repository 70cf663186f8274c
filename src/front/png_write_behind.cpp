#include "front/png_write_behind.h"

#include "front/png_writer.h"

#include <exception>
#include <utility>

namespace front {

PngWriteBehind::~PngWriteBehind()
{
    for (auto& write : m_writes)
        join(write);
}

void PngWriteBehind::join(Write& write)
{
    if (!write.joined) {
        write.thread.join();
        write.joined = true;
    }
}

void PngWriteBehind::start(SurfaceHandle picture, std::string path)
{
    std::size_t running = 0;
    for (auto& write : m_writes)
        running += write.joined ? 0 : 1;
    for (auto& write : m_writes) {
        if (running < max_in_flight)
            break;
        if (!write.joined) {
            join(write);
            --running;
        }
    }
    Write write;
    write.outcome = std::make_unique<Outcome>();
    write.thread = std::thread([outcome = write.outcome.get(), picture = std::move(picture), path = std::move(path)] {
        // Nothing leaves the thread: an exception there would end the process.
        try {
            outcome->status = write_png(*picture, path);
        } catch (const std::exception& e) {
            outcome->status = platform::error("cannot write " + path + ": " + e.what());
        }
        outcome->done.store(true, std::memory_order_release);
    });
    m_writes.push_back(std::move(write));
}

std::vector<platform::Status> PngWriteBehind::finished(bool wait)
{
    std::vector<platform::Status> outcomes;
    while (!m_writes.empty()) {
        Write& write = m_writes.front();
        if (!wait && !write.joined && !write.outcome->done.load(std::memory_order_acquire))
            break;
        join(write);
        outcomes.push_back(std::move(write.outcome->status));
        m_writes.pop_front();
    }
    return outcomes;
}

} // namespace front
