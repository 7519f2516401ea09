// Keeps one Windows process alive while the Wine tests run. Wine starts its
// system processes (services.exe, explorer.exe...) from the first program of
// a session, handing them that program's standard streams, and stops them
// when the last program ends: a test that happened to start them would wait
// on its pipes until they quit. Started first, with its streams on /dev/null,
// this program owns them instead. It ends when tests/wine/encerra_prefixo.sh
// stops the session, or after 30 minutes should that never come.
#include <windows.h>

int main() {
  Sleep(30 * 60 * 1000);
  return 0;
}
