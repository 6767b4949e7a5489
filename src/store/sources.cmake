target_sources(kvcore PRIVATE
    store/Clock.cpp
    store/DateText.cpp
    store/EntryClashes.cpp
    store/FileBatch.cpp
    store/FilePublish.cpp
    store/FileSystemKind.cpp
    store/FolderNameReservation.cpp
    store/OrderedReads.cpp
    store/Scrambler.cpp
    store/ShareAnswers.cpp
    store/StoreChecks.cpp
    store/StoreContext.cpp
    store/StoreFiles.cpp
    store/clsData.cpp
)
