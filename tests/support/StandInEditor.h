#pragma once
// Stands in for an interface editor scene that a test's storyboard does not
// build: it keeps the interface handed over, for the test to check.
#include "platform/ui/UIViewController.h"
#include "usage/screens/QuovanIfaEditing.h"

namespace quovan {

class StandInEditor : public UIViewController, public QuovanIfaEditing {
public:
    void setIfa(QuovanIfaModel* ifa) override { ifa_ = ifa; }
    QuovanIfaModel* ifa() const override { return ifa_; }

private:
    QuovanIfaModel* ifa_ = nullptr;
};

} // namespace quovan
