#include "SecretService.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "Secret.h"
#include "SecretFolder.h"

namespace {

constexpr const char* kServiceName = "org.freedesktop.secrets";
// A bus that does not answer within this is taken as absent.
constexpr int kBusCallMs = 5000;

// Every secret of the program is one item of this schema, told apart by its name.
const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.orvane.Murloft.Secret";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "name";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}

// The session bus, held from the first question for the rest of the process.
GDBusConnection* g_bus = nullptr;

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// Where no session bus is configured, the bus library would try to launch one.
bool SessionBusConfigured() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return false;
  struct stat st;
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool AskTheBus(std::string* why) {
  if (!SessionBusConfigured()) {
    *why = "no session bus is configured";
    return false;
  }
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    *why = "the session bus cannot be reached: " + Text(error ? error->message : nullptr);
    g_clear_error(&error);
    return false;
  }
  // The library keeps one connection to the bus, which the store's calls share: a bus that goes
  // away must not end the game with it, so the connection is held, without that, for the process.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  g_bus = bus;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusCallMs, nullptr, &error);
  bool running = false;
  if (reply) {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    running = owned;
    g_variant_unref(reply);
    if (!running) *why = "no secret service runs on the session bus";
  } else {
    *why = "the session bus does not answer: " + Text(error ? error->message : nullptr);
    g_clear_error(&error);
  }
  return running;
}

DWORD Failed(const char* what, GError* error) {
  SecretFailureReason() = std::string("the secret service cannot ") + what + ": " +
                          Text(error ? error->message : "no reason given");
  if (error) g_error_free(error);
  return ERROR_ACCESS_DENIED;
}

}  // namespace

bool SecretServiceAnswers(const char** why) {
  static std::once_flag once;
  static bool answers = false;
  static std::string reason;
  std::call_once(once, [] { answers = AskTheBus(&reason); });
  if (why) *why = reason.c_str();
  return answers;
}

DWORD LoadFromSecretService(const std::string& name, std::vector<unsigned char>* bytes) {
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(Schema(), nullptr, &error, "name", name.c_str(), nullptr);
  if (error) return Failed("read the secret", error);
  if (!value) {
    SecretFailureReason() = "the secret service keeps nothing under that name";
    return ERROR_FILE_NOT_FOUND;
  }
  gsize size = 0;
  const gchar* data = secret_value_get(value, &size);
  bytes->assign(reinterpret_cast<const unsigned char*>(data), reinterpret_cast<const unsigned char*>(data) + size);
  secret_value_unref(value);
  return 0;
}

DWORD StoreInSecretService(const std::string& name, const unsigned char* data, size_t size) {
  // The value is made from a copy in memory that the library clears when it lets it go.
  SecretValue* value =
      secret_value_new(reinterpret_cast<const gchar*>(data ? data : reinterpret_cast<const unsigned char*>("")),
                       gssize(size), "application/octet-stream");
  const std::string label = "Murloft: " + name;
  GError* error = nullptr;
  const gboolean stored = secret_password_store_binary_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                            nullptr, &error, "name", name.c_str(), nullptr);
  secret_value_unref(value);
  if (!stored) return Failed("keep the secret", error);
  return 0;
}

DWORD EraseFromSecretService(const std::string& name) {
  GError* error = nullptr;
  secret_password_clear_sync(Schema(), nullptr, &error, "name", name.c_str(), nullptr);
  if (error) return Failed("remove the secret", error);
  return 0;
}
