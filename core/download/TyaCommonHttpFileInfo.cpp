#include "core/download/TyaCommonHttpFileInfo.h"

#include <iterator>

namespace {
// Rows such as ".jpg=.jpeg" map a bare extension that a server reports as
// its content type back to the preferred extension.
const char *const kRows[] = {
    ".avi=video/avi", ".bmp=application/x-bmp", ".bmp=image/bmp", ".bmp=.bmp", ".css=text/css",
    ".doc=application/msword", ".exe=application/x-msdownload", ".gif=image/gif", ".gif=.gif",
    ".ico=image/x-icon", ".jpg=image/jpeg", ".jpg=image/jpg", ".jpg=.jpeg", ".jpg=.jpg",
    ".js=application/x-javascript", ".html=text/html", ".midi=audio/mid", ".mp3=audio/mp3",
    ".mp4=video/mpeg4", ".mp4=video/mp4", ".mpeg=video/mpg", ".pdf=application/pdf",
    ".png=image/png", ".png=.png", ".ppt=application/vnd.ms-powerpoint",
    ".rm=application/vnd.rn-realmedia", ".rmvb=application/vnd.rn-realmedia-vbr",
    ".swf=application/x-shockwave-flash", ".torrent=application/x-bittorrent", ".wav=audio/wav",
    ".wma=audio/x-ms-wma", ".xls=application/vnd.ms-excel", ".xml=text/xml",
};
} // namespace

void TyaCommonHttpFileInfo::InitFileInfo()
{
    AddRows(kRows, int(std::size(kRows)));
}
