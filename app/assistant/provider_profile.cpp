/*
 * Ties a provider index to its name, kind and defaults, and moves its profile between QSettings
 * and memory. Loading reads the active index first and then the keys of that provider, so
 * switching to another provider leaves the URL, model and client path of the previous one in
 * place. The API key takes no part in this and has to be filled in after a load before a public
 * HTTP provider counts as ready.
 */
#include "assistant/provider_profile.h"

#include <QSettings>
#include <algorithm>

namespace graphassistant {

namespace {

QString profileKey(int provider, const char* name) {
    return QStringLiteral("assistant/profiles/%1/").arg(provider) + QLatin1String(name);
}

}  // namespace

const QStringList& providerNames() {
    // The position is the provider index used by the header's constants and by the settings keys,
    // so reordering entries would relabel profiles already stored.
    static const QStringList names = {
        QStringLiteral("OpenAI API"),
        QStringLiteral("Local / OpenAI-compatible"),
        QStringLiteral("Anthropic API"),
        QStringLiteral("ChatGPT subscription (Codex CLI)"),
        QStringLiteral("Claude subscription (Claude Code)"),
    };
    return names;
}

QString providerName(int provider) {
    // An index outside the list takes the nearest end: 7 gives the name at 4, -1 the name at 0.
    return providerNames().value(std::clamp(provider, 0, providerCount - 1));
}

bool isCliProvider(int provider) {
    return provider == codexProvider || provider == claudeProvider;
}

bool isProfileReady(const ProviderProfile& profile) {
    if (isCliProvider(profile.provider)) {
        return true;
    }
    if (profile.model.isEmpty()) {
        return false;
    }
    return profile.provider == localProvider || !profile.apiKey.isEmpty();
}

QString defaultLocalBaseUrl() {
    return QStringLiteral("http://localhost:11434/v1");
}

QString defaultCliProgram(int provider) {
    return provider == codexProvider ? QStringLiteral("codex") : QStringLiteral("claude");
}

int storedProvider() {
    // A missing or non-numeric setting reads as 0, the first provider.
    return std::clamp(QSettings().value(QStringLiteral("assistant/provider"), 0).toInt(), 0,
                      providerCount - 1);
}

StoredProfile storedProfile(int provider) {
    QSettings settings;
    return {settings.value(profileKey(provider, "url")).toString(),
            settings.value(profileKey(provider, "model")).toString(),
            settings.value(profileKey(provider, "cli")).toString()};
}

ProviderProfile loadProfile() {
    ProviderProfile profile;
    profile.provider = storedProvider();
    const StoredProfile stored = storedProfile(profile.provider);
    profile.baseUrl = stored.url;
    profile.model = stored.model;
    profile.cliPath = stored.cli;
    return profile;
}

void storeProfile(const ProviderProfile& profile) {
    QSettings settings;
    settings.setValue(QStringLiteral("assistant/provider"), profile.provider);
    settings.setValue(profileKey(profile.provider, "url"), profile.baseUrl.trimmed());
    settings.setValue(profileKey(profile.provider, "model"), profile.model);
    settings.setValue(profileKey(profile.provider, "cli"), profile.cliPath.trimmed());
}

}  // namespace graphassistant
