#pragma once
// The pin of the result's test location: a coordinate and no title.
#include "platform/ui/MKMapView.h"

#include <QString>

namespace quovan {

class ClientLocAnnotation {
public:
    explicit ClientLocAnnotation(const CLLocationCoordinate2D& coordinate) : coordinate_(coordinate) {}
    CLLocationCoordinate2D coordinate() const { return coordinate_; }
    QString title() const { return title_; }
    QString titleStr;
    // What the map view draws.
    MKPointAnnotation pointAnnotation() const { return MKPointAnnotation{coordinate_, title_, QString()}; }

private:
    CLLocationCoordinate2D coordinate_;
    QString title_;
};

} // namespace quovan
