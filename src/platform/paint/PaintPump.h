#pragma once

namespace platform {

// Lets pending paint work of the calling thread through and nothing else: no input, no posted
// messages, no timers. Long loops on the UI thread call it so the screen stays drawn while the
// user cannot act.
void processPaintEvents();

// Delivers every pending event of the calling thread for `milliseconds`, polling without
// sleeping.
void processAllEventsFor(int milliseconds);

} // namespace platform
