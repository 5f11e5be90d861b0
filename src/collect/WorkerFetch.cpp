#include "app/Wait.h"
#include "collect/DownloadJob.h"
#include "web/HttpRequest.h"

namespace tuji {

std::string DownloadWithRetries(const std::string& address) {
    // Workers never share the user-interface thread's request object.
    HttpRequest request;
    auto component = request.RequestObject();
    std::string body;
    for (int attempt = 0; attempt < 2; ++attempt) {
        body = request.FetchBytes(address);
        TransferOutcome outcome = component ? component->LastTransfer() : TransferOutcome();
        // Only a complete success answer is a body; an error answer's page
        // is no image, whatever it looks like.
        if (outcome.error != TransferError::None || outcome.status < 200 || outcome.status >= 300)
            body.clear();
        if (!body.empty() || RequestComponent::TransfersAborted()) break;
        SleepOnWorker(1000);
    }
    return body;
}

} // namespace tuji
