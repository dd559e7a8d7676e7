#pragma once
// One hop of a route trace: a dictionary stored unchanged in a speed-test
// result ("trace"), so its keys and value types are plist- and JSON-friendly.
//   "Hop"      int      1-based, the probe's TTL
//   "Address"  QString  dotted IPv4 address of the host that answered
//   "Response" int      ICMP type of the answer: 11 a router, 0 the destination
//   "Name"     QString  host name, or the name given to the trace for the last hop
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace quovan {

using TraceHop = QVariantMap;

struct TraceHopKey {
    static inline const QString Hop = QStringLiteral("Hop");
    static inline const QString Address = QStringLiteral("Address");
    static inline const QString Response = QStringLiteral("Response");
    static inline const QString Name = QStringLiteral("Name");
};

inline TraceHop makeTraceHop(int hop) { return TraceHop{{TraceHopKey::Hop, hop}}; }
inline bool traceHopAnswered(const TraceHop& hop) { return hop.contains(TraceHopKey::Response); }

} // namespace quovan
