#include "platform/ui/UIImage.h"
#include "platform/services/Resources.h"
#include <QHash>

namespace quovan {

UIImage UIImage::imageNamed(const QString& name)
{
    // Kept by file, not by name: a name found in another resource folder is another picture.
    static QHash<QString, UIImage> cache;
    if (name.isEmpty())
        return {};
    const QString base = name.section(QLatin1Char('.'), 0, -2).isEmpty() ? name : name.section(QLatin1Char('.'), 0, -2);
    const QString ext = name.contains(QLatin1Char('.')) ? name.section(QLatin1Char('.'), -1) : QStringLiteral("png");
    const QString hiRes = Resources::pathForResource(base + QStringLiteral("@2x"), ext);
    const QString plain = hiRes.isEmpty() ? Resources::pathForResource(base, ext) : QString();
    const QString file = hiRes.isEmpty() ? plain : hiRes;
    if (file.isEmpty())
        return {};
    if (const auto it = cache.constFind(file); it != cache.constEnd())
        return *it;
    UIImage result;
    if (!hiRes.isEmpty()) {
        QImage img(hiRes);
        if (!img.isNull())
            result = UIImage(img, 2.0);
    }
    if (result.isNull()) {
        const QString path = plain.isEmpty() ? Resources::pathForResource(base, ext) : plain;
        if (!path.isEmpty())
            result = UIImage(QImage(path), 1.0);
    }
    if (!result.isNull())
        cache.insert(file, result);
    return result;
}

CGSize UIImage::size() const
{
    return isNull() ? CGSize(0, 0) : CGSize(image_.width() / scale_, image_.height() / scale_);
}

} // namespace quovan
