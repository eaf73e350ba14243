#pragma once

namespace shipping {

class TFMain001;

// Lets tests and scripts run the module without a user, driven by environment variables:
//   TARVO_CLOSE_AFTER_START=1  the main form closes as soon as its start message has been
//                              handled, after writing "[start] ..." to standard error.
//   TARVO_SEARCH_AFTER_START=first;last
//                              after a successful start the two bounds go into the search
//                              edits and "Finden" is clicked; when the search is over every
//                              result row is written to standard error as one line
//                              "[row] FIELD=value|FIELD=value..." (fields in table order) and
//                              the form closes. Implies the "[start]" line.
// Either variable makes the run unattended: a failed start shows no message box, its reason
// stays in the log. Without either variable nothing changes.
void ArmUnattendedRun(TFMain001 &form);

} // namespace shipping
