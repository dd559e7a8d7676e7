/*
 * Shows a map centred on one coordinate with a pin there. viewDidLoad reads loc_ once, so setLoc
 * has to be called before the view loads.
 */
#include "speedtest/screens/TarvikLibDetailMapVC.h"

#include "platform/ui/UIView.h"

namespace quovan {

TarvikLibDetailMapVC::TarvikLibDetailMapVC()
{
    setTitle(QStringLiteral("Location"));
}

void TarvikLibDetailMapVC::loadView()
{
    UIViewController::loadView();
    mapView_ = new MKMapView(view()->bounds());
    mapView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(mapView_);
}

void TarvikLibDetailMapVC::viewDidLayoutSubviews()
{
    mapView_->setFrame(view()->bounds());
}

void TarvikLibDetailMapVC::viewDidLoad()
{
    UIViewController::viewDidLoad();
    // Without a location the region and the pin fall back to latitude 0, longitude 0.
    const CLLocationCoordinate2D where = loc_.value_or(CLLocationCoordinate2D{0, 0});
    mapView_->setRegion(MKCoordinateRegionMakeWithDistance(where, 1000, 1000), false);
    annotation_.emplace(where);
    mapView_->addAnnotation(annotation_->pointAnnotation());
}

} // namespace quovan
