// ICU's data found like every other resource: in the working directory, then in the resource
// archive. The Debian build of ICU carries its whole data inside its library and gives no way to
// replace how it reads files, so a data package supplied as a resource is handed to ICU in memory
// instead; without one, ICU keeps its built-in data.
#pragma once

// The resource name of ICU's common data package for the ICU this program is built with, such as
// "icudt72l.dat" (version and byte order included, as ICU names its own package).
const char* icu_data_resource_name();

enum class icu_data_source {
    built_in, // no such resource: ICU uses the data inside its library
    resource, // the package from the resource opener is searched first
    rejected, // a resource was there but ICU refused it (said on the error stream); built-in data
};

// Call once from the program's start-up, before anything else uses ICU: ICU searches packages in
// the order they became known, so a package given after ICU has loaded data implicitly only
// serves items its built-in data lacks. The package's memory is kept until exit, as ICU needs.
// Later calls answer what the first one did.
icu_data_source install_icu_data();
