import { PageNotBuilt } from '../PageNotBuilt';
import type { PageProps } from '../types';

export default function AddonsPage(_props: PageProps) {
  return <PageNotBuilt titleKey="navigation.addons" />;
}
