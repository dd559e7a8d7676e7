#pragma once
// The usage monitor's object store: the model "Quovan" with the entities
// "History", "Cellular" and "Wifi", and the one shared context, made on the
// first request at Documents/"Quovan.sqlite".
#include "platform/store/ObjectStore.h"

#include <QString>
#include <functional>
#include <memory>

namespace quovan {

class QuovanStore {
public:
    static const ManagedObjectModel& managedObjectModel();
    static QString storePath(); // Documents/"Quovan.sqlite"

    // The shared context, opened on the first request. When the store cannot
    // be opened, "Unresolved error <error>, <details>" is logged and the
    // failure handler is called; the default handler prints a clear message
    // and ends the process with a non-zero status. A handler that returns
    // leaves an in-memory context for the rest of the run (nothing reaches
    // the file; nullptr only when even that cannot be had).
    static std::shared_ptr<ManagedObjectContext> context();

    // The save at termination: saves when there are changes; a failed save is
    // the other deliberate stop (same log line, same handler). True when
    // nothing failed.
    static bool saveContext();

    // message: a sentence for the user, naming the file and the error.
    using FailureHandler = std::function<void(const QString& message)>;
    static void setFailureHandler(FailureHandler handler); // empty: the default handler

    // Tests: a context of their own (on a temporary file), or nullptr to make
    // the next request open the store anew.
    static void setContextForTesting(std::shared_ptr<ManagedObjectContext> context);
    // Closes the store's connection; call before Qt's SQL layer goes at exit.
    static void close() { setContextForTesting(nullptr); }
};

} // namespace quovan
