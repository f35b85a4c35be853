// The five language-model providers and the active profile: provider index, base URL,
// model, client path (kept in the settings) and API key (kept in memory only).
#pragma once

#include <QString>
#include <QStringList>

namespace graphassistant {

inline constexpr int providerCount = 5;
inline constexpr int localProvider = 1;
inline constexpr int anthropicProvider = 2;
inline constexpr int codexProvider = 3;
inline constexpr int claudeProvider = 4;

struct ProviderProfile {
    int provider = 0;
    QString baseUrl;
    QString model;
    QString apiKey;
    QString cliPath;
};

// The stored, non-secret part of one provider's profile.
struct StoredProfile {
    QString url;
    QString model;
    QString cli;
};

const QStringList& providerNames();
QString providerName(int provider);
bool isCliProvider(int provider);
// Ready to send or check: a client is always ready; HTTP needs a model, and the two
// public services also need a key.
bool isProfileReady(const ProviderProfile& profile);
// The local server used when provider 1 has no base URL.
QString defaultLocalBaseUrl();
// The program run for a client provider when its path is empty.
QString defaultCliProgram(int provider);

// Settings: "assistant/provider" (clamped to 0..4) and "assistant/profiles/N/{url,model,cli}".
int storedProvider();
StoredProfile storedProfile(int provider);
// The active profile as the settings have it; the key is always empty.
ProviderProfile loadProfile();
// Writes the provider index and its three profile keys; never the key.
void storeProfile(const ProviderProfile& profile);

}  // namespace graphassistant
