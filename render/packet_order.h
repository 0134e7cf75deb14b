#pragma once
// The order in which a video's packets reach the muxer: by their time, the picture's and the
// sound's in turn, whichever thread made them first and however far ahead it ran. The muxer's
// own interleaving decides by what it holds when a packet comes, so runs whose threads went at
// different paces gave the same packets in different orders, and different files; here a packet
// goes on only once the other lane can bring none earlier, and so the muxer sees the same
// sequence of calls every time. A run of copies of one packet (a long silence) waits as one
// item, whatever its length. Not locked: the callers hold the file's lock.

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/rational.h>
}

#include <cstdint>
#include <deque>
#include <functional>

namespace render {

class PacketOrder {
public:
    // `write` hands a packet over to the muxer, which takes its reference; null asks the muxer
    // to let out what it holds. `bases`: each lane's time base, its stream's.
    PacketOrder(std::function<void(AVPacket*)> write, AVRational first_base,
                AVRational second_base);
    ~PacketOrder();
    PacketOrder(const PacketOrder&) = delete;
    PacketOrder& operator=(const PacketOrder&) = delete;

    // The lane's next packet, in its time base; a reference to it is kept.
    void put(int lane, const AVPacket* packet);
    // `count` copies of `model`, on `model_base`'s timeline, the first one `model`'s duration
    // after it, each moved to the lane's time base as it goes.
    void put_copies(int lane, const AVPacket* model, AVRational model_base, std::int64_t count);
    // The lane brings nothing more.
    void close(int lane);

private:
    struct Item {
        AVPacket* packet = nullptr;
        AVRational model_base{0, 1};
        std::int64_t copies = 0;  // 0: the packet itself; else copies of it, `done` of them gone
        std::int64_t done = 0;
    };
    struct Lane {
        AVRational base{0, 1};
        std::deque<Item> items;
        std::int64_t next = INT64_MIN;  // no later packet of the lane comes before this
        bool closed = false;
    };
    std::int64_t head_time(const Lane& lane) const;
    void let_out();
    void write_head(Lane& lane);

    std::function<void(AVPacket*)> write_;
    Lane lanes_[2];
    AVPacket* copy_;  // the copy of a run being handed over
    std::int64_t copies_since_flush_ = 0;
};

}  // namespace render
