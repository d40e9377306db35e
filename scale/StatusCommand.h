#pragma once

// "TarvikScale status [--json] [--all]": every scale's state on standard output, read-only,
// without a display and without the home lock. A store folder whose Tarvik.ini names its
// branches ([Store] Branches=) shows and judges those branches' scales; `all` every scale.
namespace statuscommand {

// Exit 0 when every enabled scale's last attempt succeeded (or none was made), 2 when one
// failed, 1 on an error (no database: the message names the file).
int run(bool json, bool all = false);

}  // namespace statuscommand
