#pragma once
// A small map: a region around a coordinate drawn from slippy-map tiles
// (MKMapTileLoader) with their attribution, over a graticule with the
// coordinates that stays visible where tiles cannot be had; pins for
// annotations. Web Mercator, the region shown whole at the view's aspect.
#include "platform/ui/UIView.h"

namespace quovan {

struct CLLocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool isValid() const { return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180; }
};

struct MKCoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct MKCoordinateRegion {
    CLLocationCoordinate2D center;
    MKCoordinateSpan span;
};

// A region of the given size in metres around a coordinate.
MKCoordinateRegion MKCoordinateRegionMakeWithDistance(CLLocationCoordinate2D center, double latitudinalMeters,
                                                      double longitudinalMeters);

struct MKPointAnnotation {
    CLLocationCoordinate2D coordinate;
    QString title;
    QString subtitle;
};

class MKMapView : public UIView {
    Q_OBJECT
public:
    static inline const QString kAttribution = QStringLiteral("\u00A9 OpenStreetMap contributors");

    explicit MKMapView(const CGRect& frame = CGRect());
    MKCoordinateRegion region() const { return region_; }
    void setRegion(const MKCoordinateRegion& region, bool animated = false);
    void addAnnotation(const MKPointAnnotation& annotation);
    void removeAnnotations();
    const std::vector<MKPointAnnotation>& annotations() const { return annotations_; }
    // Where a coordinate lies in the view (nullopt outside the view or for an empty span).
    std::optional<CGPoint> convertCoordinate(const CLLocationCoordinate2D& c) const;
    // The tile zoom level the region is drawn at (nullopt for an empty span).
    std::optional<int> tileZoom() const;
    // Whether the last paint drew any tile (and so the attribution).
    bool drewTiles() const { return drewTiles_; }

protected:
    void drawRect(const CGRect& rect) override;

private:
    struct Projection {
        int zoom = 0;
        double scale = 1;          // view points per world pixel at zoom
        double centreX = 0, centreY = 0; // world pixel at the view's centre
        double originX = 0, originY = 0; // world pixel at the view's top left
    };
    std::optional<Projection> projection() const;
    void drawGraticule(QPainter& p, const Projection& pr);
    bool drawTiles(QPainter& p, const Projection& pr);

    MKCoordinateRegion region_{{0, 0}, {180, 360}};
    std::vector<MKPointAnnotation> annotations_;
    bool drewTiles_ = false;
};

} // namespace quovan
