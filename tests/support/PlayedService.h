#pragma once

// An account service the test plays: a fixed answer by path, and a record of what it was asked.
// A test rig takes it as its first base, so that the service listens before the app is built.
#include "../cloud/TestHttpServer.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <optional>

namespace vigil::test {

struct PlayedService {
    TestHttpServer service;
    QHash<QString, QByteArray> answers;  // by path
    std::optional<QByteArray> otherwise; // any other path; none: the service stays silent

    explicit PlayedService(QHash<QString, QByteArray> byPath = {},
                           std::optional<QByteArray> rest = std::nullopt)
        : answers(std::move(byPath)), otherwise(std::move(rest)) {
        service.setHandler([this](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                                  const QHttpServerRequest& request) {
            const auto it = answers.constFind(seen.path);
            if (it != answers.cend())
                TestHttpServer::answer(request, socket, 200, *it);
            else if (otherwise)
                TestHttpServer::answer(request, socket, 200, *otherwise);
        });
    }
    PlayedService(const PlayedService&) = delete;
    PlayedService& operator=(const PlayedService&) = delete;

    QUrl api() const { return QUrl(service.base()); }
    // The bodies of the requests on a path, oldest first.
    QList<QByteArray> bodies(const QString& path) const {
        QList<QByteArray> out;
        for (const auto& r : service.requests)
            if (r.path == path) out << r.body;
        return out;
    }
    int requestsTo(const QString& path) const { return int(bodies(path).size()); }
    QJsonObject lastBody(const QString& path) const {
        const QList<QByteArray> all = bodies(path);
        return all.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(all.last()).object();
    }
};

} // namespace vigil::test
