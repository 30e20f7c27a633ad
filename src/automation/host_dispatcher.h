// The host's side of the bus: calls to /Wexfield reach a HostObject.
//
// Method names are matched without regard to case, as automation clients
// expect. Every argument is read and checked before the HostObject is called,
// so a malformed call gets an error reply and leaves the host's state as it
// was. Unknown names get the standard UnknownMethod error.
#pragma once

#include <QDBusVirtualObject>
#include <QHash>
#include <functional>

#include "automation/host_object.h"

namespace wex {

class HostDispatcher : public QDBusVirtualObject {
    Q_OBJECT
  public:
    explicit HostDispatcher(HostObject& host, QObject* parent = nullptr);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

    // The interface description with every method's canonical name and types.
    static QString interfaceXml();

  private:
    struct Method {
        QString name;
        QString inSignature;
        std::function<QVariantList(const QDBusMessage&)> invoke;
    };
    template <typename R, typename... A>
    void add(const char* name, R (HostObject::*member)(A...));

    HostObject& host_;
    QHash<QString, Method> methods_;  // by lower-case name
};

}  // namespace wex
