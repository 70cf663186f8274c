// Writes drawn pictures to PNG files on threads of their own, a few at a
// time, so that the encoding (most of a screenshot's cost) overlaps the
// frames and the screenshots that follow instead of holding them up.
#pragma once

#include "front/sdl_handles.h"
#include "platform/result.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace front {

class PngWriteBehind {
public:
    // At most this many files are being written at once; the next waits for
    // the oldest. Each holds its picture and its encoding in memory.
    static constexpr std::size_t max_in_flight = 4;

    PngWriteBehind() = default;
    // Waits for the writes under way: a file is never left half made.
    ~PngWriteBehind();
    PngWriteBehind(const PngWriteBehind&) = delete;
    PngWriteBehind& operator=(const PngWriteBehind&) = delete;

    // Starts writing `picture` (the writer's from now on) to `path`.
    void start(SurfaceHandle picture, std::string path);
    // A copy of `frame` to hand to start(), in the memory of a picture
    // written before when one is free: a fresh picture of a screen's size
    // costs more in page faults than the copy itself. Until there are as
    // many pictures as writes in flight, each write also makes one more,
    // ready for a later copy, off the caller's thread. Null when there is
    // no memory for it.
    SurfaceHandle copy(const SDL_Surface& frame);
    // The outcome of each write since the last call, in the order started
    // ("cannot write PATH: why", as write_png says it): every one when
    // `wait`, else those up to the first still under way.
    std::vector<platform::Status> finished(bool wait);

private:
    struct Outcome {
        // Set by the thread, read once it is joined.
        platform::Status status;
        // Handed back once written, for the next copy.
        SurfaceHandle picture;
        // Whether the thread makes `spare`, another picture like it, with
        // its memory touched once already.
        bool make_spare = false;
        SurfaceHandle spare;
        // The thread is about to end: joining it does not wait.
        std::atomic<bool> done{false};
    };
    struct Write {
        std::thread thread;
        std::unique_ptr<Outcome> outcome;
        bool joined = false;
    };
    void join(Write& write);

    std::deque<Write> m_writes;
    std::vector<SurfaceHandle> m_spare;
    // Pictures made for copies so far, by copy() or a write's thread.
    std::size_t m_made = 0;
};

} // namespace front
