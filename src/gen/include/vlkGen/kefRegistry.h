#pragma once
// OTA_REG: the product's machine-wide settings ("SOFTWARE\Veltmark\Brindlet\"
// under HKEY_LOCAL_MACHINE), plain registry access with an explicit root,
// listings into list controls, error texts, and the plug-in definitions.
// Registry failures are no errors: they come back as codes, registry_error
// or empty results.
#include <vector>

#include "vlkGen/Api.h"
#include "vlkGen/PlugIn.h"

namespace vlkGen {

class VLKGEN_API kefRegistry : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefRegistry";

    kefRegistry();
    ~kefRegistry() override;

    // Inserted into every product key path after "SOFTWARE\Veltmark\Brindlet\".
    Text mySettingBase() const { return mySettingBase_; }
    void mySettingBase(const Text& value) { mySettingBase_ = value; }
    // The code of GetValue's last open or read (0 after a successful read).
    Long registry_error() const { return registry_error_; }
    void registry_error(Long value) { registry_error_ = value; }
    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    // Product values; a subkey beginning with "-" loses that character.
    bool GetMyValueBoolean(const Text& pValueName, const Text& pSubKey = {});
    double GetMyValueDBL(const Text& pValueName, const Text& pSubKey = {});
    // The definitions of the product key's subkey PlugIns, in the order of
    // their value names, that are meant for pDestination and that the
    // profile record permits; always at least one (empty) element. Answers
    // Empty.
    Variant GetPlugInArray(std::vector<PlugInArray>& pPlugIn, const Text& pDestination = u"main",
                           const Text& pProfile = {});
    Text ClassVersion() const;
    // Writes the registry into the file (REGEDIT4 form), without the
    // library's key settings.
    void Export(const Text& pFileName);
    // The root a name such as "HKEY_LOCAL_MACHINE" stands for; 0 for none.
    Long GetMainKey(const Text& pKeyName);
    // Deletes the key with its subkeys; 0 or the failure's code.
    Long DelKey(Long pMainKey, const Text& pSubKey);
    // pSubKey is the key path, "\" and the value name; 0 or the failure's code.
    Long DelVal(Long pMainKey, const Text& pSubKey);
    // Adds the subkeys' names to pList (AddItem; at pStartpList and on,
    // which grows, unless it is -1). 0 or the failure's code.
    Long EnumKeys(Long pMainKey, const Text& pSubKey, ObjectRef pList, Long& pStartpList);
    Long EnumKeys(Long pMainKey, const Text& pSubKey, ObjectRef pList);
    // Adds one line per value to pList: the name, or with pAddValues the
    // name in a column and the value shown by its type (ItemData: the
    // name's length). 0 or the failure's code.
    Long EnumValues(Long pMainKey, const Text& pSubKey, ObjectRef pList, bool pAddValues = true);
    Text GetMyValue(const Text& pValueName, const Text& pSubKey = {});
    // One trailing "\" of the caller's pSubKey is removed.
    Text GetValue(Long pMainKey, Text& pSubKey, const Text& pValueName);
    Text GetValue(Long pMainKey, platform::TextView pSubKey, const Text& pValueName);
    // The value read, or pDefault when it reads empty, as a boolean.
    bool GetValueBoolean(Long pMainKey, const Text& pSubKey, const Text& pValueName, const Text& pDefault);
    void SetMyValue(const Text& pValueName, const Text& pValue, Long pregCurrentType = 1, const Text& pSubKey = {},
                    bool iMessageIfNoSuccess = false);
    void EnumMyKeys(ObjectRef pList, const Text& pSubKey = {});
    void EnumMyValues(ObjectRef pList, const Text& pSubKey = {}, bool pAddValues = true);
    void DelMyValue(const Text& pValue, const Text& pSubKey = {});
    // Stores REG_SZ, REG_BINARY or REG_DWORD (a number text); any other type
    // and a root that is not predefined answer 0 without writing. 0 or the
    // failure's code.
    Long SetValue(Long pMainKey, const Text& pSubKey, const Text& pValueName, const Text& pValue,
                  Long pregCurrentType = 1, bool iMessageIfNoSuccess = false);
    Text RegError(Long pErrorCode);

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text MyKeyPath(const Text& subKey) const;

    Text mySettingBase_;
    Long registry_error_ = 0;
    Text creator_;
};

}  // namespace vlkGen
