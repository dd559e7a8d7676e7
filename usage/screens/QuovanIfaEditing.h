#pragma once
// A screen that edits or shows the settings of one interface: the screen that
// opens it hands over the interface model before its view loads.
namespace quovan {

class QuovanIfaModel;

class QuovanIfaEditing {
public:
    virtual ~QuovanIfaEditing() = default;
    virtual void setIfa(QuovanIfaModel* ifa) = 0;
    virtual QuovanIfaModel* ifa() const = 0;
};

} // namespace quovan
