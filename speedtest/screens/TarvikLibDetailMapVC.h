#pragma once
// "Location": the test location of a result on a map, 1000 m by 1000 m, with
// one pin.
#include "platform/ui/MKMapView.h"
#include "platform/ui/UIViewController.h"
#include "speedtest/screens/ClientLocAnnotation.h"

#include <optional>

namespace quovan {

class TarvikLibDetailMapVC : public UIViewController {
    Q_OBJECT
public:
    TarvikLibDetailMapVC();

    std::optional<CLLocationCoordinate2D> loc() const { return loc_; }
    void setLoc(const std::optional<CLLocationCoordinate2D>& loc) { loc_ = loc; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    MKMapView* mapView() const { return mapView_; }
    const std::optional<ClientLocAnnotation>& annotation() const { return annotation_; }

private:
    std::optional<CLLocationCoordinate2D> loc_;
    MKMapView* mapView_ = nullptr;
    std::optional<ClientLocAnnotation> annotation_;
};

} // namespace quovan
