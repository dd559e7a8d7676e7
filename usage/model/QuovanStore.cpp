#include "usage/model/QuovanStore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace quovan {

namespace {

std::mutex g_mutex;
std::shared_ptr<ManagedObjectContext> g_context;
bool g_opened = false;
QuovanStore::FailureHandler g_failureHandler;

void defaultFailureHandler(const QString& message)
{
    std::fprintf(stderr, "quovan: %s\n", message.toLocal8Bit().constData());
    std::exit(EXIT_FAILURE);
}

void fail(const QString& error, const QString& details, const QString& message)
{
    systemLog(QStringLiteral("Unresolved error %1, %2").arg(error, details));
    QuovanStore::FailureHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_failureHandler;
    }
    (handler ? handler : defaultFailureHandler)(message);
}

AttributeDescription attr(const char* name, AttributeType type, bool indexed = false)
{
    return {QString::fromLatin1(name), type, indexed};
}

EntityDescription interfaceEntity(const char* name)
{
    using T = AttributeType;
    return {QString::fromLatin1(name),
            {attr("cycleDate", T::Date), attr("cycleInCount", T::Integer64), attr("cycleOutCount", T::Integer64),
             attr("rebootInCount", T::Integer64), attr("rebootOutCount", T::Integer64),
             attr("currentDate", T::Date), attr("currentInCount", T::Integer64),
             attr("currentOutCount", T::Integer64), attr("lastRunDate", T::Date),
             attr("lastRunInCount", T::Integer64), attr("lastRunOutCount", T::Integer64)}};
}

} // namespace

const ManagedObjectModel& QuovanStore::managedObjectModel()
{
    using T = AttributeType;
    static const ManagedObjectModel model{
        QStringLiteral("Quovan"),
        {{QStringLiteral("History"),
          {attr("timeStamp", T::Date, true), attr("CellIn", T::Integer64), attr("CellOut", T::Integer64),
           attr("WifiIn", T::Integer64), attr("WifiOut", T::Integer64), attr("rebootDate", T::Date),
           attr("latitude", T::Double), attr("longitude", T::Double)}},
         interfaceEntity("Cellular"),
         interfaceEntity("Wifi")}};
    return model;
}

QString QuovanStore::storePath()
{
    return QDir(documentsDirectory()).filePath(QStringLiteral("Quovan.sqlite"));
}

std::shared_ptr<ManagedObjectContext> QuovanStore::context()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_opened)
            return g_context;
    }
    const QString path = storePath();
    QString error;
    auto context = ManagedObjectContext::open(path, managedObjectModel(), &error);
    {
        std::lock_guard lock(g_mutex);
        if (g_opened) // opened meanwhile by another caller
            return g_context;
        g_context = context;
        g_opened = true;
    }
    if (context)
        return context;
    fail(error, QStringLiteral("{store: %1}").arg(path),
         QStringLiteral("cannot open the usage store %1: %2").arg(path, error));
    // The handler let the process go on: keep the usage in memory for this
    // run and leave the user's file as it is.
    auto memory = ManagedObjectContext::open(QStringLiteral(":memory:"), managedObjectModel());
    std::lock_guard lock(g_mutex);
    g_context = memory;
    return memory;
}

bool QuovanStore::saveContext()
{
    std::shared_ptr<ManagedObjectContext> context;
    {
        std::lock_guard lock(g_mutex);
        context = g_context;
    }
    if (!context || !context->hasChanges())
        return true;
    QString error;
    if (context->save(&error))
        return true;
    fail(error, QStringLiteral("{store: %1}").arg(context->path()),
         QStringLiteral("cannot save the usage store %1: %2").arg(context->path(), error));
    return false;
}

void QuovanStore::setFailureHandler(FailureHandler handler)
{
    std::lock_guard lock(g_mutex);
    g_failureHandler = std::move(handler);
}

void QuovanStore::setContextForTesting(std::shared_ptr<ManagedObjectContext> context)
{
    std::lock_guard lock(g_mutex);
    g_context = std::move(context);
    g_opened = g_context != nullptr;
}

} // namespace quovan
