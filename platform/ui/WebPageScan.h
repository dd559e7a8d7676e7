#pragma once
// A quick pass over a page's markup that tells how costly it is to lay out,
// before the page is handed to the text layout (whose cost grows with the
// nesting of tables and with the number of elements and images).
#include <QStringView>

namespace quovan {

struct WebPageLimits {
    int depth = 64;         // open elements inside each other
    int tableDepth = 6;     // tables inside tables
    int weight = 4000;      // elements, each counted twice for every table around it
    int images = 200;
    int textChars = 50000; // characters outside the markup
};

struct WebPageShape {
    int elements = 0;
    int depth = 0;      // the deepest nesting seen
    int tableDepth = 0;
    long long weight = 0;
    int images = 0;
    int textChars = 0;
    bool withinLimits = true; // false: the scan stopped at the first limit passed
};

// Scans until the end or until a limit is passed (so at most linear work).
WebPageShape scanWebPage(QStringView html, const WebPageLimits& limits = WebPageLimits());

} // namespace quovan
