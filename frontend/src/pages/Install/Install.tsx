import { PageNotBuilt } from '../PageNotBuilt';
import type { PageProps } from '../types';

export default function InstallPage(_props: PageProps) {
  return <PageNotBuilt titleKey="navigation.install" />;
}
