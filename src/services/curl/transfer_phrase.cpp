// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/curl/transfer_phrase.h"

#include <algorithm>

#include "services/http_errors.h"

std::string transfer_phrase(CURLcode code, long status, std::chrono::milliseconds timeout) {
  if (code == CURLE_HTTP_RETURNED_ERROR || (code == CURLE_OK && status >= 400)) return status_phrase(status);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return "serveur introuvable";
    case CURLE_COULDNT_CONNECT: return "serveur injoignable";
    case CURLE_COULDNT_RESOLVE_PROXY: return "proxy introuvable";
    case CURLE_PROXY: return "erreur du proxy";
    case CURLE_OPERATION_TIMEDOUT: {
      // Whole seconds, never "0 s" for a limit under half a second.
      const long long seconds = std::max<long long>(1, (timeout.count() + 500) / 1000);
      return "délai dépassé (" + std::to_string(seconds) + " s)";
    }
    case CURLE_TOO_MANY_REDIRECTS: return "trop de redirections";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT: return "connexion sécurisée impossible";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3: return "connexion interrompue";
    case CURLE_PARTIAL_FILE: return "réponse incomplète";
    case CURLE_GOT_NOTHING: return "aucune réponse du serveur";
    case CURLE_FILESIZE_EXCEEDED: return too_large_phrase;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return unreadable_phrase;
    case CURLE_ABORTED_BY_CALLBACK: return cancelled_phrase;
    case CURLE_URL_MALFORMAT: return "adresse du service invalide";
    case CURLE_UNSUPPORTED_PROTOCOL:
      // A redirection elsewhere than http or https; otherwise a scheme, or an answer, that is not HTTP.
      return status >= 300 && status < 400 ? "redirection refusée" : "protocole non pris en charge";
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY: return client_failed_phrase;
    default: break;
  }
  // Codes a plain GET should never meet: their number at least tells one from another.
  return "erreur réseau " + std::to_string(static_cast<int>(code));
}
