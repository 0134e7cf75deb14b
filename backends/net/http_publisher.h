#pragma once
// Publishes messages, in the order given, by HTTP POST to one address (a pub/sub engine's
// publisher, such as nchan's), on a thread of its own through libcurl, so the network never
// stops or slows whoever hands them over. Messages wait in a bounded buffer while the engine
// can't be reached and go out, in order, when it is back; one line through `say` tells that the
// broadcast is behind, one that it has caught up. publish and finish are called on one thread
// (the presenter's); the publisher's thread does the rest.
//
// An engine restarted with its buffer lost (nchan's memory store loses a channel with the
// worker that held it) answers a POST with fewer queued messages than before: every message
// taken so far is then posted again, so a follower who joins later still finds the whole talk.
// The messages carry their own places, so a follower sorts them out whatever their order.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace backends::net {

struct CurlLibrary;

class HttpPublisher {
public:
    // What the publisher says, one line at a time, on its own thread.
    using Say = std::function<void(std::string_view line)>;
    // `url` has been checked (http or https); `shown` names it in the lines said. Throws
    // std::runtime_error when the HTTP library can't be loaded.
    HttpPublisher(std::string url, std::string shown, Say say);
    // Stops at once; what has not gone out stays unsent.
    ~HttpPublisher();
    HttpPublisher(const HttpPublisher&) = delete;
    HttpPublisher& operator=(const HttpPublisher&) = delete;

    // Queues `message`; a waiting `replaceable` one is dropped for the next message. False when
    // the buffer can't take it (the message is not queued).
    bool publish(std::string message, bool replaceable);
    // Waits until every message has gone out, or `limit` has passed; true when they have.
    bool finish(std::chrono::milliseconds limit);

    // A buffer this large holds the keys of days of talk; one that fills is no outage but a lost
    // engine.
    static constexpr std::size_t buffer_limit = 64 * 1024 * 1024;

private:
    struct Waiting {
        std::string message;
        bool replaceable = false;
        std::chrono::steady_clock::time_point since;
        bool again = false;  // posted before, to an engine that lost it
    };
    void run(std::stop_token stop);
    // One POST; empty when the engine took the message, else why not. `queued`: the count of
    // messages the engine says it holds, or -1 when it did not say.
    std::string post(void* handle, const std::string& message, long& queued);

    const CurlLibrary* curl_ = nullptr;
    const std::string url_;
    const std::string shown_;
    const Say say_;

    // Under mutex_: the queue (its front is in flight while `sending_`), its size, whether the
    // broadcast is behind.
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Waiting> queue_;
    std::size_t queued_bytes_ = 0;
    bool sending_ = false;
    bool behind_ = false;

    // The publisher thread's: every message the engine took that a follower needs (all but the
    // replaceable ones), and the engine's count of queued messages after the last POST.
    std::deque<std::string> taken_;
    long engine_queued_ = 0;

    std::jthread thread_;  // last: it starts once the rest is made
};

}  // namespace backends::net
