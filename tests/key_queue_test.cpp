/*
 * Pushes twenty presses into a queue that takes sixteen: the last four are refused, the rest come
 * back in order, and then nothing is left.
 */
#include "console/key_queue.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(KeyQueue, KeepsOrderAndDropsPressesBeyondSixteen) {
    KeyQueue queue;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(push_key(queue, {static_cast<std::uint8_t>('a' + i), 0}), i < 16);
    }
    for (int i = 0; i < 16; ++i) {
        auto press = take_key(queue);
        ASSERT_TRUE(press);
        EXPECT_EQ(press->char_code, 'a' + i);
    }
    EXPECT_FALSE(take_key(queue));
}

}  // namespace
}  // namespace console
