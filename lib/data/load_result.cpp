/*
 * Puts a failed load into words; FileReadErrorText builds on LoadReasonText, so both give the same
 * reason.
 */
#include "data/load_result.h"

#include "ui/messages.h"

namespace pellam {

std::string LoadReasonText(const LoadError& error, const MessageTexts& texts, ReadAsAdvice advice) {
    // Only the wording changes with the advice: both texts are filled from the same arguments.
    const TextId text =
        error.failure == LoadFailure::RecordText && advice == ReadAsAdvice::Extension
            ? TextId::LooksLikeRecordsExtension
            : error.text;
    return texts.Text(text, error.arguments);
}

std::string FileReadErrorText(const std::string& name, const LoadError& error,
                              const MessageTexts& texts, ReadAsAdvice advice) {
    return texts.MessageText(kFileReadError) + " " + name + "\n" +
           LoadReasonText(error, texts, advice);
}

}  // namespace pellam
