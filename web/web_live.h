#pragma once
// The page as a follower of a broadcast talk (index.html#live=SUBSCRIBER-URL): the talk's text
// and options come in its first message (live.js), then its keys, which the follower's own
// presenter takes on the live clock (backends/web/web_live_clock), typing the presenter's
// pictures. Runs on the browser's main thread, like the rest of the page.

#include "backends/web/web_display.h"

namespace web {

// Whether the page was opened to follow a talk.
bool following_a_talk();
// Follows the talk from its first message to its end; the page then says it has ended.
void follow_talk();
// The display of the talk followed now; none before it starts and after it ends.
backends::web::WebDisplay* followed_display();

}  // namespace web
