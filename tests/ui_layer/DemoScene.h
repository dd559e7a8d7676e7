#pragma once
// Small demo screens for the UI layer's tests: each records what the layer
// tells it into a shared log.
#include "platform/ui/UIKit.h"
#include <memory>
#include <string>
#include <vector>

namespace quovan {

using EventLog = std::shared_ptr<std::vector<std::string>>;
inline EventLog makeLog() { return std::make_shared<std::vector<std::string>>(); }

class RecordingVC : public UIViewController {
public:
    RecordingVC(std::string name, EventLog log) : name_(std::move(name)), log_(std::move(log)) { setTitle(QString::fromStdString(name_)); }
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void willRotateToInterfaceOrientation(int o, double) override { note("willRotate" + std::to_string(o)); }
    void didRotateFromInterfaceOrientation(int o) override { note("didRotateFrom" + std::to_string(o)); }
    int supportedInterfaceOrientations() override { return orientations; }
    void note(const std::string& what) { log_->push_back(name_ + "." + what); }
    int orientations = UIInterfaceOrientationMaskPortrait;
    const std::string& name() const { return name_; }

protected:
    std::string name_;
    EventLog log_;
};

// The entries of the log that start with prefix (e.g. "A.").
inline std::vector<std::string> entriesOf(const EventLog& log, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& e : *log)
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e);
    return out;
}

} // namespace quovan
