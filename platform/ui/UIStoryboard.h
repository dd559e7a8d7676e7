#pragma once
// Storyboards are scene factories written in code: each named storyboard is
// registered once with a definition that adds its scenes (an identifier and
// a function that makes the controller, its view still unloaded) and its
// segues (from a scene, by identifier, to a scene, pushed or modal).
//
//   UIStoryboard::registerStoryboard("Main", [](UIStoryboard& sb) {
//       sb.addScene("Summary", [] { return std::make_shared<SummaryVC>(); });
//       sb.addScene("Details", [] { return std::make_shared<DetailsVC>(); });
//       sb.addSegue("Summary", "CellDetails", "Details", UIStoryboardSegueKind::Push);
//       sb.setInitialScene("Summary");
//   });
#include "platform/ui/UIStoryboardSegue.h"
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace quovan {

class UIViewController;

class UIStoryboard : public std::enable_shared_from_this<UIStoryboard> {
public:
    using SceneFactory = std::function<std::shared_ptr<UIViewController>(UIStoryboard& storyboard)>;
    using Definition = std::function<void(UIStoryboard& storyboard)>;

    static void registerStoryboard(const QString& name, Definition definition);
    // A new instance of that storyboard; nullptr when none is registered under the name.
    static std::shared_ptr<UIStoryboard> storyboardWithName(const QString& name);

    QString name() const { return name_; }
    void addScene(const QString& identifier, SceneFactory factory);
    void addScene(const QString& identifier, std::function<std::shared_ptr<UIViewController>()> factory);
    void setInitialScene(const QString& identifier) { initial_ = identifier; }
    void addSegue(const QString& fromScene, const QString& segueIdentifier, const QString& toScene,
                  UIStoryboardSegueKind kind = UIStoryboardSegueKind::Push);
    bool hasScene(const QString& identifier) const { return scenes_.contains(identifier); }

    // A new controller of that scene; nullptr (logged) when there is none.
    std::shared_ptr<UIViewController> instantiateViewControllerWithIdentifier(const QString& identifier);
    std::shared_ptr<UIViewController> instantiateInitialViewController();

    // The segue of that identifier leaving the source's scene, its destination
    // made; nullptr when the scene has no such segue.
    std::unique_ptr<UIStoryboardSegue> makeSegue(const QString& identifier, UIViewController* source);

private:
    struct SegueDef {
        QString destination;
        UIStoryboardSegueKind kind;
    };
    QString name_;
    QString initial_;
    QHash<QString, SceneFactory> scenes_;
    QHash<QString, QHash<QString, SegueDef>> segues_; // scene -> segue id -> definition
};

} // namespace quovan
