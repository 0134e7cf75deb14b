/*
 * Merges two lanes of packets, each with its own time base, into one sequence ordered by decoding
 * time. A run of repeated packets is queued as one model with a count and expanded only when
 * written. Every put or close ends in let_out, which writes heads until the other lane could still
 * bring something that belongs earlier. A lane that has run dry therefore holds the other back
 * until it gets more or is closed.
 */
#include "render/packet_order.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <new>

namespace render {
namespace {

// Copies of silence let out between two calls asking the muxer to write what it holds: it
// would keep them all until the picture's next packet, which may come a day of silence later.
constexpr std::int64_t copies_held = 256;

// A new reference of our own, so the caller keeps its packet.
AVPacket* reference_to(const AVPacket* packet) {
    AVPacket* copy = av_packet_clone(packet);
    if (!copy) throw std::bad_alloc{};
    return copy;
}

}  // namespace

PacketOrder::PacketOrder(std::function<void(AVPacket*)> write, AVRational first_base,
                         AVRational second_base)
    : write_(std::move(write)), copy_(av_packet_alloc()) {
    if (!copy_) throw std::bad_alloc{};
    lanes_[0].base = first_base;
    lanes_[1].base = second_base;
}

PacketOrder::~PacketOrder() {
    // Packets still queued here are freed, not written.
    for (Lane& lane : lanes_)
        for (Item& item : lane.items) av_packet_free(&item.packet);
    av_packet_free(&copy_);
}

// The model itself is not one of the copies, so the first comes one duration after it: a model at
// 1000 lasting 960 puts it at 1960.
std::int64_t PacketOrder::head_time(const Lane& lane) const {
    const Item& item = lane.items.front();
    if (item.copies == 0) return item.packet->dts;
    return av_rescale_q(item.packet->dts + (item.done + 1) * item.packet->duration, item.model_base,
                        lane.base);
}

void PacketOrder::put(int lane, const AVPacket* packet) {
    Lane& to = lanes_[lane];
    to.items.push_back({reference_to(packet)});
    // The earliest time expected of this lane's next packet. A duration of 0 counts as 1, so the
    // time still moves on.
    to.next = std::max(to.next, packet->dts + std::max<std::int64_t>(packet->duration, 1));
    let_out();
}

void PacketOrder::put_copies(int lane, const AVPacket* model, AVRational model_base,
                             std::int64_t count) {
    if (count <= 0) return;
    Lane& to = lanes_[lane];
    to.items.push_back({reference_to(model), model_base, count});
    // Three copies of a model at 0 lasting 960 fall at 960, 1920 and 2880, so the lane's next time
    // is 3840, before rescaling.
    to.next = std::max(
        to.next, av_rescale_q(model->dts + (count + 1) * model->duration, model_base, to.base));
    let_out();
}

void PacketOrder::close(int lane) {
    lanes_[lane].closed = true;
    let_out();
}

void PacketOrder::write_head(Lane& lane) {
    Item& item = lane.items.front();
    if (item.copies == 0) {
        write_(item.packet);
        av_packet_free(&item.packet);
        lane.items.pop_front();
        return;
    }
    if (av_packet_ref(copy_, item.packet) < 0) throw std::bad_alloc{};
    // Each step is reckoned from the untouched model and rescaled afterwards, so rounding doesn't
    // add up over a long run.
    const std::int64_t step = (item.done + 1) * item.packet->duration;
    copy_->pts += step;
    copy_->dts += step;
    av_packet_rescale_ts(copy_, item.model_base, lane.base);
    write_(copy_);
    av_packet_unref(copy_);
    // Kept in a variable because the item is gone after pop_front.
    const bool run_over = ++item.done == item.copies;
    if (run_over) {
        av_packet_free(&item.packet);
        lane.items.pop_front();
    }
    // The null packet is the request to write out. A run's end asks too, so a short run needn't
    // reach the count.
    if (++copies_since_flush_ == copies_held || run_over) {
        copies_since_flush_ = 0;
        write_(nullptr);
    }
}

void PacketOrder::let_out() {
    for (;;) {
        // The earlier of the two heads; on a tie the first lane's.
        int pick = -1;
        std::int64_t at = 0;
        for (int lane = 0; lane < 2; ++lane) {
            if (lanes_[lane].items.empty()) continue;
            const std::int64_t time = head_time(lanes_[lane]);
            // The strict comparison keeps lane 0 on a tie, and av_compare_ts weighs times of
            // different bases directly.
            if (pick < 0 || av_compare_ts(time, lanes_[lane].base, at, lanes_[pick].base) < 0) {
                pick = lane;
                at = time;
            }
        }
        if (pick < 0) return;
        const Lane& other = lanes_[1 - pick];
        if (other.items.empty() && !other.closed) {
            // The other lane may yet bring a packet before this one (or with it, and first).
            if (other.next == INT64_MIN) return;
            const int order = av_compare_ts(other.next, other.base, at, lanes_[pick].base);
            // If lane 1's head is at the very time lane 0 expects next, it waits, since lane 0
            // goes first on a tie; the other way round the head may leave.
            if (order < 0 || (order == 0 && pick == 1)) return;
        }
        write_head(lanes_[pick]);
    }
}

}  // namespace render
