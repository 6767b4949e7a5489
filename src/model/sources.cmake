target_sources(kvcore PRIVATE
    model/KeyedCollection.h
    model/MemoRecord.cpp
    model/ModelGlobals.cpp
    model/PasswordVerifier.cpp
    model/RecipientsList.cpp
    model/clsFolder.cpp
    model/clsFolders.cpp
    model/clsMemo.cpp
    model/clsMemos.cpp
    model/clsRaiseMemoEvents.cpp
    model/clsRaiseMemoEvents.h
    model/clsUser.cpp
    model/clsUsers.cpp
    model/modDelivery.cpp
    model/modReadReceipt.cpp
)
