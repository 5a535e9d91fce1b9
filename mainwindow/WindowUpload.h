#pragma once

#include "framework/Window.h"
#include "mainwindow/MainWindowParts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace framework {
class BevelButton;
class Canvas;
class FolderItem;
class Graphics;
class HTTPSecureSocket;
class HTTPSocket;
class InternetHeaders;
class Label;
class Line;
class Listbox;
class MenuItem;
class PopupMenu;
class ProgressBar;
class QuitMenuItem;
class TextField;
class Timer;
struct Rect;
} // namespace framework

class CanvasRadioButton;
class MainWindowForJobs;
class StaticTextLink;
class UploadItem;
struct ResumeCheckState;

// The main window: the logged-in photographer picks an event, a collection
// and an image category here, fills the image list and starts uploads. It is
// also where the state of that work lives, which the uploads window, the jobs,
// the launch, the resume check and the creation dialogs read and write directly.
//
// The image list and the launch of new uploads, the resume check and the
// dialogs sit above the window: they are its parts (MainWindowParts.h), which
// the application makes for each main window as it is made. The window's
// control events reach them through the interfaces it declares for them.
//
// The form carries two blocks (an inline login and an inline creation of
// events and collections) that are built, wired and opened but kept hidden
// outside the window's width; nothing visible reaches them.
class WindowUpload final : public framework::Window {
public:
    WindowUpload();
    ~WindowUpload() override;

    // ---- State -------------------------------------------------------------

    std::string accountNo;
    std::vector<std::shared_ptr<framework::FolderItem>> allImages;
    bool badCharFound = false;
    bool badCharFoundInFolderName = false;
    // A listed file or folder whose path holds a line break.
    bool lineBreakFound = false;
    // The names of the scanned files whose path ends in white space.
    std::vector<std::string> whiteSpaceAtNameEnd;
    // Counts the presses of Upload: the checks of a press go on in slices,
    // and a later press ends those of an earlier one.
    std::uint64_t uploadPress = 0;
    // The checks of the last press are still running.
    bool uploadScanRunning = false;
    std::string buildCategoryName;
    bool buildCatsfromFolder = false;
    std::string buildCollectionName;
    bool buildCollectionsfromFolder = false;
    std::int32_t catCounter = 0;
    std::vector<std::int32_t> catIdArray;
    std::int32_t colCounter = 0;
    std::vector<std::int32_t> colIdArray;
    std::string downloadLocation;
    std::vector<std::int32_t> eventIdArray;
    std::vector<std::int32_t> eventIdsNotColsAll;
    std::vector<std::int32_t> eventIdsNotColsFav;
    bool favColSelected = false;
    std::vector<std::string> fileSizegreater;
    std::int32_t finalCatId = 0;
    std::int32_t finalColId = 0;
    std::int32_t finaleventId = 0;
    std::vector<std::string> FolderNames;
    std::vector<std::string> imagesToImport;
    std::vector<std::string> invalidFormat;
    bool loggedIn = false;
    std::vector<std::string> missingFiles;
    bool newRowinListBox = false;
    bool newVersionAvailable = false;
    std::string policy;
    std::vector<std::int32_t> removedCatList;
    std::vector<std::int32_t> removedColList;
    std::vector<std::int32_t> removedEventList;
    std::vector<std::string> resumeFilesToUpload;
    std::vector<std::shared_ptr<UploadItem>> resumuploadItems;
    std::string signature;
    std::int32_t tempAllEventCounter = 0;
    std::int32_t tempCatCounter = 0;
    std::int32_t tempColCounter = 0;
    std::int32_t tempEventCounter = 0;
    std::int32_t tempFavEventCounter = 0;
    std::vector<std::string> tempStrAr;
    double totalResumeFileSizeToUpload = 0;
    double totalSizeToUpload = 0;
    bool updatingFile = false;
    // What the resume check keeps beyond the properties above (resume/).
    std::shared_ptr<ResumeCheckState> resumeCheckState;
    // Counts the resume checks begun or ended: the walks over the queue
    // lines go on in slices, and those of an earlier check end unfinished.
    std::uint64_t resumeRun = 0;
    // A walk of the resume check over the queue lines is still running.
    bool resumeWalkRunning = false;

    // ---- Controls, in creation order (also the tab order) -----------------

    std::shared_ptr<framework::Listbox> ListBoxPath;
    std::shared_ptr<framework::Label> StaticTextDrag;
    std::shared_ptr<framework::Label> StaticTextTitle;
    std::shared_ptr<framework::BevelButton> BevelButtonUpload;
    std::shared_ptr<framework::Label> StaticTextProgress;
    std::shared_ptr<framework::ProgressBar> ProgressBarProgress;
    std::shared_ptr<framework::BevelButton> BevelButtonImportFolder;
    std::shared_ptr<framework::BevelButton> BevelButtonImportFiles;
    std::shared_ptr<framework::BevelButton> BevelButtonRemove;
    std::shared_ptr<framework::Label> StaticTextLogin;
    std::shared_ptr<framework::Label> StaticTextLogin1;
    std::shared_ptr<framework::Label> StaticTextLogin2;
    std::shared_ptr<framework::TextField> TextFieldAcctNo;
    std::shared_ptr<framework::TextField> TextFieldPassword;
    std::shared_ptr<framework::BevelButton> BevelButtonLogin;
    std::shared_ptr<CanvasRadioButton> RadioButtonNewEvent;
    std::shared_ptr<CanvasRadioButton> RadioButtonSelectEvent;
    std::shared_ptr<framework::Label> StaticTextDrag1;
    std::shared_ptr<framework::Label> StaticTextLogin11;
    std::shared_ptr<framework::TextField> TextFieldEventName;
    std::shared_ptr<framework::Label> StaticTextLogin111;
    std::shared_ptr<framework::PopupMenu> PopupMenuCollection;
    std::shared_ptr<framework::Label> StaticTextStep2;
    std::shared_ptr<CanvasRadioButton> RadioButtonNewCollection;
    std::shared_ptr<framework::Label> StaticTextDrag11;
    std::shared_ptr<framework::Label> StaticTextLogin1112;
    std::shared_ptr<framework::TextField> TextFieldCollectionName;
    std::shared_ptr<CanvasRadioButton> RadioButtonSelectCollection;
    std::shared_ptr<StaticTextLink> StaticTextLinkForgot;
    std::shared_ptr<StaticTextLink> StaticTextLinkRegister;
    std::shared_ptr<framework::Canvas> CanvasLogo;
    std::shared_ptr<framework::Label> StaticTextDrag111;
    std::shared_ptr<CanvasRadioButton> RadioButtonBuildCollection;
    std::shared_ptr<framework::BevelButton> BevelButtonAddEvent;
    std::shared_ptr<framework::BevelButton> BevelButtonAddCollection;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketVersion;
    std::shared_ptr<framework::HTTPSocket> DownloadSocket;
    std::shared_ptr<framework::Timer> Timer1;
    std::shared_ptr<framework::Timer> Timer2;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketLogin;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketGetEvents;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketGetCols;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketAddEvent;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketAddCol;
    std::shared_ptr<framework::HTTPSocket> spaceTest;
    std::shared_ptr<framework::BevelButton> BevelButtonAddNewEvent;
    std::shared_ptr<framework::BevelButton> BevelButtonAddNewCol;
    std::shared_ptr<framework::PopupMenu> PopupMenuEvents;
    std::shared_ptr<framework::Label> StaticTextTitle1;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketEventName;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketColName;
    std::shared_ptr<framework::HTTPSocket> spaceTestResume;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketColName1;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketEventFavName;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketEventAllName;
    std::shared_ptr<framework::Label> StaticTextStep3;
    std::shared_ptr<StaticTextLink> LabelDownload;
    std::shared_ptr<framework::PopupMenu> PopupMenuGroup;
    std::shared_ptr<framework::BevelButton> BevelButtonAddNewGroup;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketGetCats;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketAddCat;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketCatName;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketCatName1;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketDebugSignature;
    std::shared_ptr<framework::HTTPSecureSocket> HTTPSocketSignature;
    std::shared_ptr<framework::Label> labelCollection;
    std::shared_ptr<framework::Label> labelCategory;
    std::shared_ptr<framework::Label> labelEvent;
    std::shared_ptr<framework::Line> Line3;
    std::shared_ptr<framework::Line> Line2;

    // ---- Form --------------------------------------------------------------

    void Layout() override;
    void CreateControls() override;
    void CreateControls0();
    void CreateControls1();
    void CreateControls2();

    // ---- Parts above the window ----------------------------------------------

    // Every main window made from now on gets the parts that `maker` makes;
    // the application installs it as it starts. Without one a window has no
    // parts, and the controls that are theirs do nothing.
    static void setPartsMaker(MainWindowPartsMaker maker);

    // The image list and the launch (the image list's, the Upload and import
    // buttons' and spaceTest's events reach it); null without a maker.
    const std::shared_ptr<LaunchForMainWindow>& launchFlow() const { return parts_.launch; }
    // The resume check (the events of its look-up clients reach it); null
    // without a maker.
    const std::shared_ptr<ResumeForMainWindow>& resumeCheck() const { return parts_.resume; }

    // ---- Control event handlers --------------------------------------------

    // Captions of the hidden login block.
    void StaticTextLogin_Open();
    void StaticTextLogin1_Open();
    void StaticTextLogin2_Open();

    // Hidden inline login and creation blocks.
    void BevelButtonLogin_Action();
    void RadioButtonNewEvent_Action();
    void RadioButtonNewEvent_Open();
    void RadioButtonSelectEvent_Action();
    void RadioButtonSelectEvent_Open();
    void StaticTextDrag1_Open();
    void StaticTextLogin11_Open();
    void StaticTextLogin111_Open();

    // Catalogue: collections.
    void PopupMenuCollection_Change();
    void PopupMenuCollection_Open();
    void StaticTextStep2_Open();

    // Hidden creation block: collections.
    void RadioButtonNewCollection_Action();
    void RadioButtonNewCollection_Open();
    void StaticTextDrag11_Open();
    void StaticTextLogin1112_Open();
    void RadioButtonSelectCollection_Action();
    void RadioButtonSelectCollection_Open();

    // Links and logo.
    void StaticTextLinkForgot_MouseDown();
    void StaticTextLinkRegister_Open();
    void CanvasLogo_Paint(framework::Graphics& g, const std::vector<framework::Rect>& areas);
    bool CanvasLogo_MouseDown(int x, int y);
    void CanvasLogo_MouseEnter();
    void CanvasLogo_MouseExit();
    void StaticTextDrag111_Open();

    // Hidden creation block: buttons.
    void RadioButtonBuildCollection_Action();
    void RadioButtonBuildCollection_Open();
    void BevelButtonAddEvent_Action();
    void BevelButtonAddCollection_Action();

    // Version check and self-update.
    void HTTPSocketVersion_PageReceived(const std::string& url, int httpStatus,
                                        const framework::InternetHeaders& headers, const std::string& content);
    void DownloadSocket_ReceiveProgress(std::int64_t bytesReceived, std::int64_t totalBytes,
                                        const std::string& newData);
    void DownloadSocket_DownloadComplete(const std::string& url, int httpStatus,
                                         const framework::InternetHeaders& headers, const std::string& filePath);
    void Timer1_Action();
    void Timer2_Action();

    // Hidden inline login.
    void HTTPSocketLogin_PageReceived(const std::string& url, int httpStatus,
                                      const framework::InternetHeaders& headers, const std::string& content);

    // Catalogue lists.
    void HTTPSocketGetEvents_PageReceived(const std::string& url, int httpStatus,
                                          const framework::InternetHeaders& headers, const std::string& content);
    // The event menu keeps its built-in rows and stays usable; the user hears why it is empty.
    void HTTPSocketGetEvents_Error(int code);
    void HTTPSocketGetCols_PageReceived(const std::string& url, int httpStatus,
                                        const framework::InternetHeaders& headers, const std::string& content);

    // Hidden creation block: replies.
    void HTTPSocketAddEvent_PageReceived(const std::string& url, int httpStatus,
                                         const framework::InternetHeaders& headers, const std::string& content);
    void HTTPSocketAddCol_PageReceived(const std::string& url, int httpStatus,
                                       const framework::InternetHeaders& headers, const std::string& content);

    // Catalogue: events and the "New" buttons.
    void BevelButtonAddNewEvent_Action();
    void BevelButtonAddNewCol_Action();
    void PopupMenuEvents_Change();

    // Catalogue: image categories.
    void StaticTextStep3_Open();
    void PopupMenuGroup_Change();
    void BevelButtonAddNewGroup_Action();
    void HTTPSocketGetCats_PageReceived(const std::string& url, int httpStatus,
                                        const framework::InternetHeaders& headers, const std::string& content);

    // Policy and signature.
    void HTTPSocketDebugSignature_PageReceived(const std::string& url, int httpStatus,
                                               const framework::InternetHeaders& headers, const std::string& content);
    void HTTPSocketSignature_PageReceived(const std::string& url, int httpStatus,
                                          const framework::InternetHeaders& headers, const std::string& content);
    void HTTPSocketSignature_Error(int code);

    // ---- Menu items of the window's menu bar (null when the bar lacks one) --

    std::shared_ptr<framework::MenuItem> EditMenu() const;
    std::shared_ptr<framework::MenuItem> EditSelectAll() const;
    std::shared_ptr<framework::MenuItem> UntitledMenu0() const;
    std::shared_ptr<framework::MenuItem> EditClear() const;
    std::shared_ptr<framework::MenuItem> EditPaste() const;
    std::shared_ptr<framework::MenuItem> EditCopy() const;
    std::shared_ptr<framework::MenuItem> EditCut() const;
    std::shared_ptr<framework::MenuItem> UntitledMenu1() const;
    std::shared_ptr<framework::MenuItem> EditUndo() const;
    std::shared_ptr<framework::MenuItem> FileMenu() const;
    std::shared_ptr<framework::MenuItem> FileLoginToVenmarchPlinthway() const;
    std::shared_ptr<framework::MenuItem> FileClearQueue() const;
    std::shared_ptr<framework::QuitMenuItem> FileQuit() const;

    // Attaches Untitled_Action to the menu item "Untitled", when the bar has one.
    void AddMenuHandlers();

    // ---- Window events -----------------------------------------------------

    void Event_Close() override;
    void Event_Open() override;

    bool Untitled_Action();

    // ---- Methods -----------------------------------------------------------

    // Policy and signature. Asks the service for a fresh pair. A request
    // still on its way is not abandoned for this one (either might then never
    // reach the service): this one goes out as soon as that one has ended.
    void askForSignature();
    // Calls `then` once the window holds a policy and a signature (true), or
    // once the requests for them have ended without a pair (false); at once
    // when none is on its way.
    void whenSignatureSettled(std::function<void(bool held)> then);

    // What a job is handed of the main window when it is made: the open main
    // window's state and image list, at the moment it asks.
    static std::shared_ptr<MainWindowForJobs> forJobs();

    // After login: centres the window, disables Upload and asks for the version.
    void initialize();
    // Upload is available exactly while the list has rows and the user is logged in.
    void enableUpload();
    // Refill the collection and image-category menus with their fixed rows.
    void populateCollections();
    void populateGroups();

private:
    std::shared_ptr<WindowUpload> self();
    void makeParts();
    std::shared_ptr<CanvasRadioButton> addRadioButton(const std::string& name, int left, int top, int width,
                                                      int height, const std::string& caption);
    void parseSignatureReply(const std::string& content);
    void signatureRequestEnded();
    void fillFromListReply(framework::PopupMenu& menu, const std::string& trimmedReply);
    void applyUploadsWindowRule();
    void enableStepThree();

    // The resume check, after the version reply of a login.
    void detectIncompleteUploads();

    // Self-update.
    void startInstallerDownload();
    void DownloadSocket_Error(int code);
    void installerDownloadFailed();

    // Asks for a policy and signature made while a request was on its way,
    // each still to go out, and who waits for the pair.
    int signatureAsksOwed = 0;
    std::vector<std::function<void(bool held)>> signatureWaiters;

    MainWindowParts parts_;

    // Self-update state.
    std::shared_ptr<framework::FolderItem> installer;
    std::string mountName;
    double timeoutTimer = 0;
};
