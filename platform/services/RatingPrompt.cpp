#include "platform/services/RatingPrompt.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include <QUrl>

namespace quovan {
namespace {
const QString usesKey = QStringLiteral("Rating Prompt Uses");
const QString eventsKey = QStringLiteral("Rating Prompt Events");
const QString firstKey = QStringLiteral("Rating Prompt First Use");
const QString remindKey = QStringLiteral("Rating Prompt Reminder");
const QString declinedKey = QStringLiteral("Rating Prompt Declined");
const QString ratedKey = QStringLiteral("Rating Prompt Rated");
} // namespace

bool RatingPrompt::shouldPrompt(const Counts& c, const Rules& r, const QDateTime& now)
{
    if (c.declined || c.rated)
        return false;
    if (c.uses < r.usesUntilPrompt || c.events < r.significantEventsUntilPrompt)
        return false;
    if (r.daysUntilPrompt > 0 && (!c.firstUse.isValid() || c.firstUse.secsTo(now) < r.daysUntilPrompt * 86400))
        return false;
    if (c.reminderRequested.isValid() && c.reminderRequested.secsTo(now) < r.timeBeforeReminding * 86400)
        return false;
    return true;
}

RatingPrompt& RatingPrompt::shared()
{
    static RatingPrompt prompt;
    return prompt;
}

RatingPrompt::Counts RatingPrompt::counts() const
{
    const UserDefaults& d = UserDefaults::standard();
    Counts c;
    c.uses = int(d.integerForKey(usesKey));
    c.events = int(d.integerForKey(eventsKey));
    c.firstUse = d.dateForKey(firstKey).value_or(QDateTime());
    c.reminderRequested = d.dateForKey(remindKey).value_or(QDateTime());
    c.declined = d.boolForKey(declinedKey);
    c.rated = d.boolForKey(ratedKey);
    return c;
}

void RatingPrompt::store(const Counts& c)
{
    UserDefaults& d = UserDefaults::standard();
    d.setInteger(c.uses, usesKey);
    d.setInteger(c.events, eventsKey);
    d.setObject(c.firstUse.isValid() ? QVariant(c.firstUse) : QVariant(), firstKey);
    d.setObject(c.reminderRequested.isValid() ? QVariant(c.reminderRequested) : QVariant(), remindKey);
    d.setBool(c.declined, declinedKey);
    d.setBool(c.rated, ratedKey);
    d.synchronize();
}

void RatingPrompt::countUse()
{
    Counts c = counts();
    c.uses += 1;
    if (!c.firstUse.isValid())
        c.firstUse = Clock::now();
    store(c);
}

void RatingPrompt::appLaunched(bool canPrompt)
{
    countUse();
    maybePrompt(canPrompt);
}

void RatingPrompt::appEnteredForeground(bool canPrompt)
{
    countUse();
    maybePrompt(canPrompt);
}

void RatingPrompt::userDidSignificantEvent(bool canPrompt)
{
    Counts c = counts();
    c.events += 1;
    store(c);
    maybePrompt(canPrompt);
}

void RatingPrompt::maybePrompt(bool canPrompt)
{
    if (!canPrompt || asking_ || !presenter_ || appId_.isEmpty() || !shouldPrompt(counts(), rules_, Clock::now()))
        return;
    asking_ = true;
    presenter_([this](Choice choice) {
        asking_ = false;
        Counts c = counts();
        switch (choice) {
        case Choice::Rate:
            c.rated = true;
            store(c);
            rateApp();
            break;
        case Choice::RemindLater:
            c.reminderRequested = Clock::now();
            store(c);
            break;
        case Choice::Decline:
            c.declined = true;
            store(c);
            break;
        }
    });
}

bool RatingPrompt::rateApp()
{
    const QString page = UserDefaults::standard().stringForKey(pageUrlSettingKey()).value_or(QString());
    if (page.isEmpty() || appId_.isEmpty())
        return false;
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(appId_));
    const QUrl url(page.contains(QLatin1String("%1")) ? page.arg(id) : page);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    return opener_ && opener_(url);
}

} // namespace quovan
