/*
 * Serves calls to the host object on the bus. At construction it builds a table with one entry per
 * listed method, keyed by the method's lower-case name. Each entry holds the expected input
 * signature and a closure that unpacks the arguments, calls the HostObject member and packs any
 * result. handleMessage takes method calls on the host interface (or with none named), looks up
 * the method, checks the signature, invokes it and turns exceptions into error replies. The
 * introspection XML is built from the same list by deducing types from the member pointers.
 */
#include "automation/host_dispatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <utility>

#include "automation/bus_names.h"
#include "automation/wire.h"

namespace wex {
namespace {

template <typename... A>
QString signatureOf() {
    // A left fold over the argument types; an empty pack gives an empty string, which is what a
    // call with no arguments carries.
    return (QString() + ... + WireOf<A>::signature());
}

template <typename T>
QString argXml(const char* direction) {
    return QString("      <arg type=\"%1\" direction=\"%2\"/>\n")
        .arg(WireOf<T>::signature(), direction);
}

template <typename R, typename... A>
QString methodXml(const char* name, R (HostObject::*)(A...)) {
    QString xml = QString("    <method name=\"%1\">\n").arg(name);
    ((xml += argXml<A>("in")), ...);
    // void methods get no out arg.
    if constexpr (!std::is_void_v<R>) xml += argXml<R>("out");
    return xml + "    </method>\n";
}

}  // namespace

template <typename R, typename... A>
void HostDispatcher::add(const char* name, R (HostObject::*member)(A...)) {
    // A is deduced from HostObject's declaration (for example const Plane&), so the tuple below
    // strips references and const to hold values.
    Method m;
    m.name = name;
    m.inSignature = signatureOf<A...>();
    m.invoke = [this, member](const QDBusMessage& msg) -> QVariantList {
        const QVariantList in = msg.arguments();
        // All arguments are unpacked (and checked) before the host is touched.
        auto args = [&]<size_t... I>(std::index_sequence<I...>) {
            return std::tuple<std::remove_cvref_t<A>...>{
                WireOf<A>::get(in.at(static_cast<int>(I)), msg)...};
        }
        (std::index_sequence_for<A...>{});
        if constexpr (std::is_void_v<R>) {
            // std::apply hands the tuple's elements as lvalues, which bind to parameters such as
            // const Plane&.
            std::apply([&](auto&... a) { (host_.*member)(a...); }, args);
            return {};
        } else {
            return {
                Wire<R>::put(std::apply([&](auto&... a) { return (host_.*member)(a...); }, args))};
        }
    };
    // A later entry whose lower-case name equals an earlier one replaces it.
    methods_.insert(QString::fromLatin1(name).toLower(), std::move(m));
}

HostDispatcher::HostDispatcher(HostObject& host, QObject* parent)
    : QDBusVirtualObject(parent), host_(host) {
#define WEX_ADD(R, name, params, args) add(#name, &HostObject::name);
    // One add per entry of the list, so the table and the introspection data cover the same
    // methods.
    WEX_HOST_METHODS(WEX_ADD)
#undef WEX_ADD
}

bool HostDispatcher::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Returning false reports the message as not handled here.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString iface = message.interface();
    // An empty interface is accepted, since a caller may name only the member.
    if (!iface.isEmpty() && iface != QLatin1String(bus::kHostInterface)) return false;

    // The method still runs when the caller asked for no reply; only sending is skipped.
    auto send = [&](const QDBusMessage& reply) {
        if (!message.isReplyRequired()) return;
        connection.send(reply);
    };
    // Lower-casing both sides means "wex_bufferwidth" and "WEX_BUFFERWIDTH" both find
    // Wex_BufferWidth.
    const auto found = methods_.constFind(message.member().toLower());
    if (found == methods_.constEnd()) {
        send(message.createErrorReply(
            QDBusError::UnknownMethod,
            QString("No method \"%1\" in %2").arg(message.member(), bus::kHostInterface)));
        return true;
    }
    const Method& m = found.value();
    // The signatures are compared exactly. A Wex_SetBrushSteps call with no arguments has an empty
    // signature and gets InvalidArgs naming both signatures.
    if (message.signature() != m.inSignature) {
        send(message.createErrorReply(QDBusError::InvalidArgs,
                                      QString("%1 takes \"%2\", not \"%3\"")
                                          .arg(m.name, m.inSignature, message.signature())));
        return true;
    }
    // A HostError keeps its own reason, a WireError from unpacking becomes InvalidArgs, and any
    // other std::exception becomes a failure prefixed with the method name. An exception of any
    // other type is not caught here.
    try {
        send(message.createReply(m.invoke(message)));
    } catch (const HostError& e) {
        send(message.createErrorReply(bus::kErrorFailed, e.reason()));
    } catch (const WireError& e) {
        send(message.createErrorReply(QDBusError::InvalidArgs,
                                      m.name + ": " + QString::fromStdString(e.what())));
    } catch (const std::exception& e) {
        send(message.createErrorReply(bus::kErrorFailed,
                                      m.name + ": " + QString::fromStdString(e.what())));
    }
    // Every method call addressed to this interface counts as handled, whether it succeeded,
    // failed or needed no reply.
    return true;
}

// The path is ignored; every path gets the same description.
QString HostDispatcher::introspect(const QString&) const {
    return interfaceXml();
}

// Static and built only from types, so it needs no dispatcher or host.
QString HostDispatcher::interfaceXml() {
    QString xml = QString("  <interface name=\"%1\">\n").arg(bus::kHostInterface);
#define WEX_XML(R, name, params, args) xml += methodXml(#name, &HostObject::name);
    WEX_HOST_METHODS(WEX_XML)
#undef WEX_XML
    return xml + "  </interface>\n";
}

}  // namespace wex
