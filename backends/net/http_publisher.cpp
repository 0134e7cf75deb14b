#include "backends/net/http_publisher.h"

#include <algorithm>
#include <stdexcept>

#include "backends/net/curl_library.h"
#include "common/language_in_use.h"

namespace backends::net {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A POST to an engine on the same network answers in milliseconds; one that takes longer is
// treated as lost and sent again (the follower drops a message it has already seen).
constexpr long connect_timeout_ms = 2000;
constexpr long post_timeout_ms = 4000;
// After a failure, the next try waits this long, doubled each time up to the longest.
constexpr std::chrono::milliseconds first_retry{250};
constexpr std::chrono::milliseconds longest_retry{2000};
// A message that has waited this long means the broadcast is behind, even with no failure yet.
constexpr std::chrono::milliseconds behind_after{1000};

// The engine's answer, kept up to a few lines (nchan's: "queued messages: 3" and a few more).
constexpr std::size_t longest_answer = 4096;
std::size_t keep_answer(char* data, std::size_t size, std::size_t count, void* answer) {
    auto& text = *static_cast<std::string*>(answer);
    text.append(data,
                std::min(size * count, longest_answer - std::min(longest_answer, text.size())));
    return size * count;
}

// Asked often during a transfer: a publisher being ended stops waiting on its engine.
int stop_when_asked(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

long queued_in(std::string_view answer) {
    constexpr std::string_view label = "queued messages: ";
    const std::size_t at = answer.find(label);
    if (at == std::string_view::npos) return -1;
    long count = 0;
    const char* digit = answer.data() + at + label.size();
    if (digit == answer.data() + answer.size() || *digit < '0' || *digit > '9') return -1;
    while (digit != answer.data() + answer.size() && *digit >= '0' && *digit <= '9') {
        count = count * 10 + (*digit - '0');
        ++digit;
    }
    return count;
}

}  // namespace

HttpPublisher::HttpPublisher(std::string url, std::string shown, Say say)
    : url_(std::move(url)), shown_(std::move(shown)), say_(std::move(say)) {
    std::string why;
    curl_ = load_curl(why);
    if (curl_ == nullptr)
        throw std::runtime_error(common::message("libcurl can't be loaded: %s", {why}));
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

HttpPublisher::~HttpPublisher() {
    thread_.request_stop();
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool HttpPublisher::publish(std::string message, bool replaceable) {
    {
        const std::lock_guard lock(mutex_);
        // The message waiting last, not yet in flight, that this one makes needless.
        if (!queue_.empty() && queue_.back().replaceable && (queue_.size() > 1 || !sending_)) {
            queued_bytes_ -= queue_.back().message.size();
            queue_.pop_back();
        }
        if (queued_bytes_ + message.size() > buffer_limit) return false;
        queued_bytes_ += message.size();
        queue_.push_back({std::move(message), replaceable, SteadyClock::now()});
    }
    changed_.notify_all();
    return true;
}

bool HttpPublisher::finish(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return queue_.empty(); });
}

std::string HttpPublisher::post(void* handle, const std::string& message, long& queued) {
    CURL* const curl = static_cast<CURL*>(handle);
    std::string answer;
    curl_->easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    queued = -1;
    curl_->easy_setopt(curl, CURLOPT_POSTFIELDS, message.data());
    curl_->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(message.size()));
    const CURLcode result = curl_->easy_perform(curl);
    if (result != CURLE_OK) return curl_->easy_strerror(result);
    long status = 0;
    curl_->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return common::message("the engine answered %s", {std::to_string(status)});
    queued = queued_in(answer);
    return {};
}

void HttpPublisher::run(std::stop_token stop) {
    CURL* const curl = curl_->easy_init();
    if (curl == nullptr) {
        say_("sunvarolmi: " +
             common::message("cannot broadcast to %s: the HTTP library can't start", {shown_}));
        return;
    }
    curl_slist* headers = curl_->slist_append(nullptr, "Content-Type: application/json");
    curl_->easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // The address names the engine; nothing it answers may send the talk elsewhere.
    curl_->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
    curl_->easy_setopt(curl, CURLOPT_TIMEOUT_MS, post_timeout_ms);
    curl_->easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep_answer);
    curl_->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stop_when_asked);
    curl_->easy_setopt(curl, CURLOPT_XFERINFODATA, &stop);

    std::chrono::milliseconds retry = first_retry;
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        changed_.wait(lock, stop, [this] { return !queue_.empty(); });
        if (stop.stop_requested()) break;
        const Waiting sent = queue_.front();
        sending_ = true;
        lock.unlock();
        long queued = -1;
        const std::string failure = post(curl, sent.message, queued);
        lock.lock();
        sending_ = false;
        if (failure.empty()) {
            queued_bytes_ -= queue_.front().message.size();
            queue_.pop_front();
            if (!sent.replaceable && !sent.again) taken_.push_back(sent.message);
            if (queued >= 0 && queued < engine_queued_) {
                // The engine lost what it held: all of it again, before what waits.
                for (auto message = taken_.rbegin(); message != taken_.rend(); ++message) {
                    queued_bytes_ += message->size();
                    queue_.push_front({*message, false, SteadyClock::now(), true});
                }
            }
            if (queued >= 0) engine_queued_ = queued;
            retry = first_retry;
            if (behind_ && queue_.empty()) {
                behind_ = false;
                say_("sunvarolmi: " + common::message("the broadcast has caught up"));
            }
            changed_.notify_all();
        }
        const bool late =
            !queue_.empty() && SteadyClock::now() - queue_.front().since > behind_after;
        if ((!failure.empty() || late) && !behind_) {
            behind_ = true;
            say_("sunvarolmi: " +
                 common::message(
                     "the broadcast to %s is behind (%s); its keys wait and go out in order",
                     {shown_, failure.empty() ? common::message("the engine is slow") : failure}));
        }
        if (!failure.empty()) {
            changed_.wait_for(lock, stop, retry, [] { return false; });
            retry = std::min(retry * 2, longest_retry);
        }
    }
    lock.unlock();
    curl_->slist_free_all(headers);
    curl_->easy_cleanup(curl);
}

}  // namespace backends::net
