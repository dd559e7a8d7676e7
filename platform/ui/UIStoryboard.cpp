#include "platform/ui/UIStoryboard.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UIViewController.h"

namespace quovan {
namespace {
QHash<QString, UIStoryboard::Definition>& registry()
{
    static QHash<QString, UIStoryboard::Definition> r;
    return r;
}
} // namespace

void UIStoryboard::registerStoryboard(const QString& name, Definition definition)
{
    registry().insert(name, std::move(definition));
}

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithName(const QString& name)
{
    const auto it = registry().constFind(name);
    if (it == registry().constEnd() || !*it) {
        systemLog(QStringLiteral("no storyboard named \"%1\"").arg(name));
        return nullptr;
    }
    auto sb = std::make_shared<UIStoryboard>();
    sb->name_ = name;
    (*it)(*sb);
    return sb;
}

void UIStoryboard::addScene(const QString& identifier, SceneFactory factory)
{
    scenes_.insert(identifier, std::move(factory));
}

void UIStoryboard::addScene(const QString& identifier, std::function<std::shared_ptr<UIViewController>()> factory)
{
    addScene(identifier, SceneFactory([factory](UIStoryboard&) { return factory(); }));
}

void UIStoryboard::addSegue(const QString& fromScene, const QString& segueIdentifier, const QString& toScene,
                            UIStoryboardSegueKind kind)
{
    segues_[fromScene].insert(segueIdentifier, SegueDef{toScene, kind});
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateViewControllerWithIdentifier(const QString& identifier)
{
    const auto it = scenes_.constFind(identifier);
    if (it == scenes_.constEnd()) {
        systemLog(QStringLiteral("storyboard \"%1\" has no scene \"%2\"").arg(name_, identifier));
        return nullptr;
    }
    auto vc = (*it)(*this);
    if (vc)
        vc->setStoryboardScene(shared_from_this(), identifier);
    return vc;
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateInitialViewController()
{
    return initial_.isEmpty() ? nullptr : instantiateViewControllerWithIdentifier(initial_);
}

std::unique_ptr<UIStoryboardSegue> UIStoryboard::makeSegue(const QString& identifier, UIViewController* source)
{
    if (!source)
        return nullptr;
    const auto scene = segues_.constFind(source->storyboardIdentifier());
    if (scene == segues_.constEnd())
        return nullptr;
    const auto def = scene->constFind(identifier);
    if (def == scene->constEnd())
        return nullptr;
    auto destination = instantiateViewControllerWithIdentifier(def->destination);
    if (!destination)
        return nullptr;
    return std::make_unique<UIStoryboardSegue>(identifier, source, destination, def->kind);
}

} // namespace quovan
