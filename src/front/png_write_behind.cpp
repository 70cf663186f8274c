/*
 * Runs each PNG write on its own thread and recycles the pictures. copy() fills a picture, start()
 * gives it to a thread, and finished() collects the outcome and puts the picture in m_spare for a
 * later copy(), so memory comes round again only if finished() is called. The queue, the spares
 * and the count have no lock: calls must come from one thread at a time.
 */
#include "front/png_write_behind.h"

#include "front/png_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

namespace front {

PngWriteBehind::~PngWriteBehind()
{
    // Destroying a thread that is still joinable ends the process, and the threads use the
    // outcomes freed with m_writes.
    for (auto& write : m_writes)
        join(write);
}

void PngWriteBehind::join(Write& write)
{
    // A thread can be joined just once, and start() may have joined this one before finished()
    // gets to it.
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
    // Joins from the oldest until a place is free: with four running, one join leaves three and
    // the new write is the fourth. Joined writes stay queued, as their outcomes are still to be
    // collected.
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
    write.outcome->picture = std::move(picture);
    write.outcome->make_spare = m_made < max_in_flight;
    if (write.outcome->make_spare)
        ++m_made;
    // The thread holds a plain pointer to the outcome, which stays put on the heap when `write` is
    // moved into the queue.
    write.thread = std::thread([outcome = write.outcome.get(), path = std::move(path)] {
        // Nothing leaves the thread: an exception there would end the process.
        try {
            outcome->status = write_png(*outcome->picture, path);
        } catch (const std::exception& e) {
            outcome->status = platform::error("cannot write " + path + ": " + e.what());
        }
        // A new picture is zeroed as it is made: its pages are faulted in
        // here, not in a later copy into it (which, without one, makes its
        // picture itself).
        if (outcome->make_spare && outcome->picture) {
            const SDL_Surface& like = *outcome->picture;
            outcome->spare.reset(
                SDL_CreateRGBSurfaceWithFormat(0, like.w, like.h, like.format->BitsPerPixel, like.format->format));
        }
        outcome->done.store(true, std::memory_order_release);
    });
    m_writes.push_back(std::move(write));
}

SurfaceHandle PngWriteBehind::copy(const SDL_Surface& frame)
{
    SurfaceHandle picture;
    for (auto& spare : m_spare) {
        if (spare->w == frame.w && spare->h == frame.h && spare->format->format == frame.format->format) {
            picture = std::move(spare);
            break;
        }
    }
    // The spare just taken left a null handle behind, which the loop above would dereference next
    // time.
    std::erase(m_spare, nullptr);
    if (!picture) {
        picture.reset(
            SDL_CreateRGBSurfaceWithFormat(0, frame.w, frame.h, frame.format->BitsPerPixel, frame.format->format));
        m_made += picture ? 1 : 0;
    }
    if (!picture)
        return picture;
    // Copied by rows, since the two pictures may differ in pitch.
    const auto row_bytes = static_cast<std::size_t>(frame.w) * frame.format->BytesPerPixel;
    for (int y = 0; y < frame.h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(picture->pixels) + static_cast<std::ptrdiff_t>(y) * picture->pitch,
                    static_cast<const std::uint8_t*>(frame.pixels) + static_cast<std::ptrdiff_t>(y) * frame.pitch,
                    row_bytes);
    return picture;
}

std::vector<platform::Status> PngWriteBehind::finished(bool wait)
{
    std::vector<platform::Status> outcomes;
    while (!m_writes.empty()) {
        Write& write = m_writes.front();
        // Stops at the first write under way even if later ones are done, which keeps the outcomes
        // in starting order.
        if (!wait && !write.joined && !write.outcome->done.load(std::memory_order_acquire))
            break;
        join(write);
        outcomes.push_back(std::move(write.outcome->status));
        // The size is tested before the push, so up to five pictures are kept; others are freed
        // with their write.
        for (SurfaceHandle* kept : {&write.outcome->picture, &write.outcome->spare})
            if (*kept && m_spare.size() <= max_in_flight)
                m_spare.push_back(std::move(*kept));
        m_writes.pop_front();
    }
    return outcomes;
}

} // namespace front
