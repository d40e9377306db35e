/*
 * Returns the single CSS text inlined into every page's head. The row classes failed, ok and never
 * colour the result mark, and failed rows are tinted. Below 40em the table parts are shown as
 * blocks, the head row is hidden, and each cell prints its data-label before its value.
 */
#include "web/PageStyle.h"

QString pageStyle() {
    return QStringLiteral(
        "body{font-family:sans-serif;margin:0 auto;padding:0.5em;max-width:70em;color:#222;"
        "background:#fff;line-height:1.4}"
        "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.5em}"
        "table{border-collapse:collapse;width:100%}"
        "th,td{border-bottom:1px solid #ccc;padding:0.3em 0.4em;text-align:left;"
        "vertical-align:top}"
        "th{background:#eee}"
        "tr.failed td{background:#fde8e8}"
        ".mark{font-weight:bold;white-space:nowrap}"
        ".failed .mark,.error{color:#b00020}"
        ".ok .mark{color:#1b7a2b}.never .mark{color:#666}"
        ".summary{font-size:1.05em}"
        "@media (max-width:40em){table,thead,tbody,tr,th,td{display:block}"
        "thead{display:none}tr{border:1px solid #ccc;margin:0 0 0.6em;padding:0.2em}"
        "td{border:none;padding:0.1em 0.3em}"
        "td::before{content:attr(data-label) \": \";font-weight:bold}}");
}
