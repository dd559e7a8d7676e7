#pragma once
// What a tab shows in the tab bar: a title, an image and a badge.
#include "platform/ui/UIImage.h"
#include <QObject>

namespace quovan {

class UITabBarItem : public QObject {
    Q_OBJECT
public:
    QString title() const { return title_; }
    void setTitle(const QString& t) { title_ = t; Q_EMIT changed(); }
    UIImage image() const { return image_; }
    void setImage(const UIImage& i) { image_ = i; Q_EMIT changed(); }
    QString badgeValue() const { return badge_; }
    void setBadgeValue(const QString& b) { badge_ = b; Q_EMIT changed(); }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

Q_SIGNALS:
    void changed();

private:
    QString title_, badge_;
    UIImage image_;
    int tag_ = 0;
};

} // namespace quovan
