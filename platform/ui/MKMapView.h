#pragma once
// A small map: a region around a coordinate (drawn as a graticule with the
// coordinates, no map tiles) and pins for annotations.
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
    explicit MKMapView(const CGRect& frame = CGRect());
    MKCoordinateRegion region() const { return region_; }
    void setRegion(const MKCoordinateRegion& region, bool animated = false);
    void addAnnotation(const MKPointAnnotation& annotation);
    void removeAnnotations();
    const std::vector<MKPointAnnotation>& annotations() const { return annotations_; }
    // Where a coordinate lies in the view (nullopt outside the region or for an empty span).
    std::optional<CGPoint> convertCoordinate(const CLLocationCoordinate2D& c) const;

protected:
    void drawRect(const CGRect& rect) override;

private:
    MKCoordinateRegion region_{{0, 0}, {180, 360}};
    std::vector<MKPointAnnotation> annotations_;
};

} // namespace quovan
