#include "platform/ui/MKMapView.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/MKMapTileLoader.h"
#include "platform/ui/UIFont.h"
#include <cmath>

namespace quovan {

namespace {

constexpr double kTileSize = 256;
constexpr double kMaxLatitude = 85.05112878;

// World pixel of a coordinate at zoom 0 (0..256 each way).
double mercatorX(double longitude) { return (longitude + 180.0) / 360.0 * kTileSize; }
double mercatorY(double latitude)
{
    const double phi = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * M_PI / 180.0;
    return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / M_PI) / 2.0 * kTileSize;
}
double latitudeAt(double worldY0)
{
    const double n = M_PI - 2.0 * M_PI * worldY0 / kTileSize;
    return 180.0 / M_PI * std::atan(std::sinh(n));
}

} // namespace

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
    connect(&MKMapTileLoader::shared(), &MKMapTileLoader::tileArrived, this, [this] { update(); });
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

std::optional<MKMapView::Projection> MKMapView::projection() const
{
    const MKCoordinateSpan& s = region_.span;
    const CGRect b = bounds();
    if (!(s.latitudeDelta > 0) || !(s.longitudeDelta > 0) || b.width() <= 0 || b.height() <= 0)
        return std::nullopt;
    const double lat = region_.center.latitude, lon = region_.center.longitude;
    const double spanX = s.longitudeDelta / 360.0 * kTileSize;
    const double spanY = std::abs(mercatorY(lat - s.latitudeDelta / 2) - mercatorY(lat + s.latitudeDelta / 2));
    if (!(spanX > 0) || !(spanY > 0))
        return std::nullopt;
    // Points per zoom-0 pixel that show the whole region.
    const double fit = std::min(b.width() / spanX, b.height() / spanY);
    Projection pr;
    pr.zoom = std::clamp(int(std::floor(std::log2(fit))), 0, 19);
    pr.scale = fit / std::pow(2.0, pr.zoom);
    const double world = std::pow(2.0, pr.zoom);
    pr.centreX = mercatorX(lon) * world;
    pr.centreY = mercatorY(lat) * world;
    pr.originX = pr.centreX - b.width() / 2 / pr.scale;
    pr.originY = pr.centreY - b.height() / 2 / pr.scale;
    return pr;
}

std::optional<int> MKMapView::tileZoom() const
{
    const auto pr = projection();
    return pr ? std::optional<int>(pr->zoom) : std::nullopt;
}

std::optional<CGPoint> MKMapView::convertCoordinate(const CLLocationCoordinate2D& c) const
{
    const auto pr = projection();
    if (!pr || !c.isValid())
        return std::nullopt;
    const double world = std::pow(2.0, pr->zoom);
    const CGRect b = bounds();
    // From the centre, so that the centre itself lands exactly in the middle.
    const double x = b.width() / 2 + (mercatorX(c.longitude) * world - pr->centreX) * pr->scale;
    const double y = b.height() / 2 + (mercatorY(c.latitude) * world - pr->centreY) * pr->scale;
    if (x < 0 || y < 0 || x > b.width() || y > b.height())
        return std::nullopt;
    return CGPoint(x, y);
}

void MKMapView::drawGraticule(QPainter& p, const Projection& pr)
{
    const MKCoordinateSpan& s = region_.span;
    auto step = [](double span) {
        const double raw = span / 4;
        const double mag = std::pow(10.0, std::floor(std::log10(raw)));
        return raw / mag < 2 ? mag : raw / mag < 5 ? 2 * mag : 5 * mag;
    };
    const CGRect b = bounds();
    const double world = std::pow(2.0, pr.zoom);
    const double lonLeft = pr.originX / world / kTileSize * 360.0 - 180.0;
    const double lonRight = (pr.originX + b.width() / pr.scale) / world / kTileSize * 360.0 - 180.0;
    const double latTop = latitudeAt(pr.originY / world);
    const double latBottom = latitudeAt((pr.originY + b.height() / pr.scale) / world);
    p.setPen(QPen(UIColor::colorWithWhite(0.75, 1), 0.5));
    p.setFont(UIFont::systemFontOfSize(9));
    const double latStep = step(s.latitudeDelta), lonStep = step(s.longitudeDelta);
    for (double lat = std::ceil(latBottom / latStep) * latStep; lat <= latTop; lat += latStep) {
        const double y = (mercatorY(lat) * world - pr.originY) * pr.scale;
        p.drawLine(QPointF(0, y), QPointF(b.width(), y));
        p.drawText(QPointF(3, y - 2), QString::number(lat, 'f', 3));
    }
    for (double lon = std::ceil(lonLeft / lonStep) * lonStep; lon <= lonRight; lon += lonStep) {
        const double x = (mercatorX(lon) * world - pr.originX) * pr.scale;
        p.drawLine(QPointF(x, 0), QPointF(x, b.height()));
    }
}

bool MKMapView::drawTiles(QPainter& p, const Projection& pr)
{
    MKMapTileLoader& loader = MKMapTileLoader::shared();
    if (loader.tileAddress().isEmpty())
        return false;
    const CGRect b = bounds();
    const int n = 1 << pr.zoom;
    const int x0 = int(std::floor(pr.originX / kTileSize)), y0 = int(std::floor(pr.originY / kTileSize));
    const int x1 = int(std::floor((pr.originX + b.width() / pr.scale) / kTileSize));
    const int y1 = int(std::floor((pr.originY + b.height() / pr.scale) / kTileSize));
    bool drew = false;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int ty = std::max(0, y0); ty <= std::min(n - 1, y1); ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            const int wrapped = ((tx % n) + n) % n;
            const std::optional<QImage> image = loader.tile(pr.zoom, wrapped, ty);
            if (!image)
                continue;
            // Whole-pixel edges shared with the neighbours: no seams between tiles.
            const auto edge = [&](int t, double origin) { return int(std::lround((t * kTileSize - origin) * pr.scale)); };
            const QRect target(QPoint(edge(tx, pr.originX), edge(ty, pr.originY)),
                               QPoint(edge(tx + 1, pr.originX) - 1, edge(ty + 1, pr.originY) - 1));
            p.drawImage(target, *image);
            drew = true;
        }
    }
    p.restore();
    return drew;
}

void MKMapView::drawRect(const CGRect&)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    p.setRenderHint(QPainter::Antialiasing);
    const auto pr = projection();
    drewTiles_ = false;
    if (pr) {
        drawGraticule(p, *pr);
        drewTiles_ = drawTiles(p, *pr);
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
    if (drewTiles_) {
        // The tiles' licence asks for this wherever they are shown.
        const QFont font = UIFont::systemFontOfSize(10);
        p.setFont(font);
        const QFontMetricsF fm(font);
        const CGRect b = bounds();
        const double w = fm.horizontalAdvance(kAttribution) + 8, h = fm.height() + 4;
        const QRectF box(b.width() - w, b.height() - h, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRect(box);
        p.setPen(UIColor::colorWithWhite(0.2, 1));
        p.drawText(box, Qt::AlignCenter, kAttribution);
    }
}

} // namespace quovan
