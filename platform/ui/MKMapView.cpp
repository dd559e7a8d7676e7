#include "platform/ui/MKMapView.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIFont.h"
#include <cmath>

namespace quovan {

MKCoordinateRegion MKCoordinateRegionMakeWithDistance(CLLocationCoordinate2D center, double latMeters, double lonMeters)
{
    const double metersPerDegree = 111320.0;
    const double cosLat = std::max(0.01, std::cos(center.latitude * M_PI / 180));
    return MKCoordinateRegion{center, {std::min(180.0, std::abs(latMeters) / metersPerDegree),
                                       std::min(360.0, std::abs(lonMeters) / (metersPerDegree * cosLat))}};
}

MKMapView::MKMapView(const CGRect& frame) : UIView(frame)
{
    setBackgroundColor(UIColor::colorWithRed(0.93, 0.95, 0.9, 1));
}

void MKMapView::setRegion(const MKCoordinateRegion& region, bool)
{
    if (!region.center.isValid())
        return;
    region_ = region;
    update();
}

void MKMapView::addAnnotation(const MKPointAnnotation& a)
{
    if (!a.coordinate.isValid())
        return;
    annotations_.push_back(a);
    update();
}

void MKMapView::removeAnnotations()
{
    annotations_.clear();
    update();
}

std::optional<CGPoint> MKMapView::convertCoordinate(const CLLocationCoordinate2D& c) const
{
    const MKCoordinateSpan& s = region_.span;
    if (!(s.latitudeDelta > 0) || !(s.longitudeDelta > 0))
        return std::nullopt;
    const CGRect b = bounds();
    const double x = b.width() / 2 + (c.longitude - region_.center.longitude) / s.longitudeDelta * b.width();
    const double y = b.height() / 2 - (c.latitude - region_.center.latitude) / s.latitudeDelta * b.height();
    if (x < 0 || y < 0 || x > b.width() || y > b.height())
        return std::nullopt;
    return CGPoint(x, y);
}

void MKMapView::drawRect(const CGRect& rect)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    p.setRenderHint(QPainter::Antialiasing);
    const MKCoordinateSpan& s = region_.span;
    if (s.latitudeDelta > 0 && s.longitudeDelta > 0) {
        // A graticule of round steps.
        auto step = [](double span) {
            const double raw = span / 4;
            const double mag = std::pow(10.0, std::floor(std::log10(raw)));
            return raw / mag < 2 ? mag : raw / mag < 5 ? 2 * mag : 5 * mag;
        };
        p.setPen(QPen(UIColor::colorWithWhite(0.75, 1), 0.5));
        p.setFont(UIFont::systemFontOfSize(9));
        const double latStep = step(s.latitudeDelta), lonStep = step(s.longitudeDelta);
        const double lat0 = region_.center.latitude - s.latitudeDelta / 2, lon0 = region_.center.longitude - s.longitudeDelta / 2;
        for (double lat = std::ceil(lat0 / latStep) * latStep; lat <= lat0 + s.latitudeDelta; lat += latStep) {
            const double y = rect.height() / 2 - (lat - region_.center.latitude) / s.latitudeDelta * rect.height();
            p.drawLine(QPointF(0, y), QPointF(rect.width(), y));
            p.drawText(QPointF(3, y - 2), QString::number(lat, 'f', 3));
        }
        for (double lon = std::ceil(lon0 / lonStep) * lonStep; lon <= lon0 + s.longitudeDelta; lon += lonStep) {
            const double x = rect.width() / 2 + (lon - region_.center.longitude) / s.longitudeDelta * rect.width();
            p.drawLine(QPointF(x, 0), QPointF(x, rect.height()));
        }
    }
    for (const MKPointAnnotation& a : annotations_) {
        const auto at = convertCoordinate(a.coordinate);
        if (!at)
            continue;
        p.setPen(QPen(UIColor::colorWithWhite(0.2, 1), 1));
        p.setBrush(UIColor::redColor());
        p.drawLine(*at, *at - QPointF(0, 18));
        p.drawEllipse(QRectF(at->x() - 7, at->y() - 32, 14, 14));
        if (!a.title.isEmpty()) {
            p.setFont(UIFont::boldSystemFontOfSize(13));
            p.setPen(UIColor::blackColor());
            p.drawText(QRectF(at->x() - 100, at->y() - 54, 200, 18), Qt::AlignCenter, a.title);
        }
    }
}

} // namespace quovan
